// The pixel loops of the direct span routines: what one span writes for each
// colour source and treatment. Internal to span_direct.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/spanstate.h"

namespace spanpixels {

enum class Source { Flat, Gouraud, Texture, TextureFlat, TextureGouraud };
enum class Treatment { None, Blend, Haze };

template <Source S, Treatment T>
struct Kind {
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

inline uint32_t TexelIndex(uint32_t u, uint32_t v) { return (v & 0xFF00u) | ((u >> 8) & 0xFFu); }

// The table row of an interpolated level; `Clamp` makes a level outside the
// table read its nearest row.
template <bool Eight, bool Clamp>
inline int32_t LevelOf(int32_t value, int32_t levels) {
  int32_t level = Eight ? (value >> 8) : (value >> 16);
  if constexpr (Clamp) level = std::clamp(level, 0, levels - 1);
  return level;
}

template <Source S, Treatment T>
class Pixels {
  using K = Kind<S, T>;

public:
  Pixels(const SpanState& st, uint32_t colorWord)
      : color(static_cast<uint8_t>(colorWord)),
        texture(st.texture),
        shade(st.shadeTable),
        blend(st.blendTable),
        haze(st.hazeTable),
        shadeLevels(st.shadeLevels),
        hazeLevels(st.hazeLevels) {
    if constexpr (S == Source::TextureFlat) {
      // The section's one level: the left edge's, never stepped.
      const int32_t level = std::clamp(st.leftShade >> 16, 0, std::max(shadeLevels - 1, 0));
      shade += static_cast<std::ptrdiff_t>(level) * 256;
    }
    if constexpr (S == Source::Flat && T == Treatment::Blend) blend += color * 256;
    if constexpr (S == Source::Gouraud) shade += color;
  }

  void Draw(uint8_t* dst, const Span& span) const {
    if constexpr (S == Source::Flat && T == Treatment::None) {
      std::memset(dst, color, static_cast<size_t>(span.count));
    } else if constexpr (K::gouraud && K::hazed) {
      if (span.levelsInside && span.hazeInside)
        Loop<false, false>(dst, span);
      else
        Loop<true, true>(dst, span);
    } else if constexpr (K::gouraud) {
      if (span.levelsInside)
        Loop<false, false>(dst, span);
      else
        Loop<true, false>(dst, span);
    } else if constexpr (K::hazed) {
      if (span.hazeInside)
        Loop<false, false>(dst, span);
      else
        Loop<false, true>(dst, span);
    } else {
      Loop<false, false>(dst, span);
    }
  }

  const uint8_t color;
  const uint8_t* const texture;
  const uint8_t* shade;
  const uint8_t* blend;
  const uint8_t* const haze;
  const int32_t shadeLevels;
  const int32_t hazeLevels;

private:
  template <bool ClampShade, bool ClampHaze>
  void Loop(uint8_t* dst, const Span& span) const {
    uint32_t u = span.u, v = span.v;
    int32_t s = span.s, h = span.h;
    const uint32_t du = span.du, dv = span.dv;
    const int32_t ds = span.ds, dh = span.dh;
    for (int32_t i = 0; i < span.count; ++i) {
      uint8_t x;
      if constexpr (K::textured) {
        x = texture[TexelIndex(u, v)];
        u += du;
        v += dv;
      } else {
        x = color;
      }
      if constexpr (S == Source::Gouraud) {
        // shade already points at the colour's column
        x = shade[LevelOf<K::shade8, ClampShade>(s, shadeLevels) * 256];
        s += ds;
      } else if constexpr (S == Source::TextureGouraud) {
        x = shade[LevelOf<K::shade8, ClampShade>(s, shadeLevels) * 256 + x];
        s += ds;
      } else if constexpr (S == Source::TextureFlat) {
        x = shade[x];
      }
      if constexpr (K::blended) {
        if constexpr (S == Source::Flat)
          x = blend[dst[i]];
        else
          x = blend[x * 256 + dst[i]];
      }
      if constexpr (K::hazed) {
        x = haze[LevelOf<K::haze8, ClampHaze>(h, hazeLevels) * 256 + x];
        h += dh;
      }
      dst[i] = x;
    }
  }
};

}  // namespace spanpixels
