// The definition of what a direct span routine writes: one pixel from its
// source byte, levels and destination (`Pixel`), applied pixel by pixel
// along a span (`Scalar`). The eight-pixel blocks (span_blocks.h) and the
// vector loops are faster ways to the same bytes and never differ from it;
// the tests' per-pixel reference of the same rules
// (tests/raster/spans_tests.cpp) is its oracle, checking every routine over
// widths that take the blocks, the part block and the single pixels.
// Internal to span_direct.cpp.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/fixedpoint.h"
#include "raster/span_isa.h"
#include "raster/spankind.h"

namespace spanpixels {
inline namespace CORV_SPAN_ISA {

using Source = SpanSource;
using Treatment = SpanTreatment;

template <Source S, Treatment T> struct Kind {
  static constexpr bool textured =
      S == Source::Texture || S == Source::TextureFlat || S == Source::TextureGouraud;
  // Steps the shade along the edges and across the span.
  static constexpr bool gouraud = S == Source::Gouraud || S == Source::TextureGouraud;
  static constexpr bool shaded = gouraud || S == Source::TextureFlat;
  static constexpr bool blended = T == Treatment::Blend;
  static constexpr bool hazed = T == Treatment::Haze;
  // Which values a span interpolates with 8 fraction bits instead of 16.
  static constexpr bool shade8 =
      S == Source::TextureGouraud || (S == Source::Gouraud && T == Treatment::Haze);
  static constexpr bool haze8 = hazed && S != Source::Flat;
};

// One span after clipping: its pixel count and the interpolated values at its
// first drawn pixel with their per-pixel steps (u, v with 8 fraction bits).
struct Span {
  int32_t count = 0;
  uint32_t u = 0, v = 0, du = 0, dv = 0;
  int32_t s = 0, ds = 0, h = 0, dh = 0;
  bool levelsInside = true;
  bool hazeInside = true;
};

inline uint32_t TexelIndex(uint32_t u, uint32_t v) {
  return (v & 0xFF00u) | ((u >> 8) & 0xFFu);
}

// The table row of an interpolated level; `Clamp` makes a level outside the
// table read its nearest row.
template <bool Eight, bool Clamp> inline int32_t LevelOf(int32_t value, int32_t levels) {
  int32_t level = Eight ? (value >> 8) : (value >> 16);
  if constexpr (Clamp)
    level = std::clamp(level, 0, levels - 1);
  return level;
}

// The running values of one span and the tables it reads, as locals of the
// loop: a byte store may alias any member, so members read in the loop
// would be reloaded after every pixel.
struct Walk {
  uint32_t u, v;
  int32_t s, h;
  uint32_t du, dv;
  int32_t ds, dh;
  uint8_t color;
  const uint8_t* texels;
  const uint8_t* shadeRows;
  const uint8_t* blendRows;
  const uint8_t* hazeRows;
  int32_t sLevels, hLevels;
};

// One pixel from its source byte (texel or colour), levels and destination.
template <Source S, Treatment T, bool ClampShade, bool ClampHaze>
inline uint8_t Pixel(uint8_t x, int32_t s, int32_t h, uint8_t d, const uint8_t* shadeRows,
                     const uint8_t* blendRows, const uint8_t* hazeRows, int32_t sLevels, int32_t hLevels) {
  using K = Kind<S, T>;
  if constexpr (S == Source::Gouraud) {
    x = shadeRows[LevelOf<K::shade8, ClampShade>(s, sLevels) * 256]; // column of the colour
  } else if constexpr (S == Source::TextureGouraud) {
    x = shadeRows[LevelOf<K::shade8, ClampShade>(s, sLevels) * 256 + x];
  } else if constexpr (S == Source::TextureFlat) {
    x = shadeRows[x];
  }
  if constexpr (K::blended) {
    if constexpr (S == Source::Flat)
      x = blendRows[d]; // the colour's row
    else
      x = blendRows[static_cast<uint32_t>(x) << 8 | d];
  }
  if constexpr (K::hazed)
    x = hazeRows[LevelOf<K::haze8, ClampHaze>(h, hLevels) * 256 + x];
  return x;
}

// The definition: pixels i to count - 1, one at a time.
template <Source S, Treatment T, bool ClampShade, bool ClampHaze>
[[gnu::always_inline]] inline void Scalar(uint8_t* dst, int32_t i, int32_t count, Walk& w) {
  using K = Kind<S, T>;
  for (; i < count; ++i) {
    uint8_t x = w.color;
    if constexpr (K::textured) {
      x = w.texels[TexelIndex(w.u, w.v)];
      w.u += w.du;
      w.v += w.dv;
    }
    uint8_t d = 0;
    if constexpr (K::blended)
      d = dst[i];
    dst[i] = Pixel<S, T, ClampShade, ClampHaze>(x, w.s, w.h, d, w.shadeRows, w.blendRows, w.hazeRows,
                                                w.sLevels, w.hLevels);
    w.s = fxp::Add(w.s, w.ds);
    w.h = fxp::Add(w.h, w.dh);
  }
}

} // namespace CORV_SPAN_ISA
} // namespace spanpixels
