// The pixel loops of the direct span routines: what one span writes for each
// colour source and treatment. Internal to span_direct.cpp.
//
// The scalar loop (`Scalar`, one `Pixel` after another) is the definition of
// the bytes every routine writes; the eight-pixel blocks and the vector loops
// are faster ways to the same bytes and never differ from it. The tests'
// per-pixel reference of the same rules (tests/raster/spans_tests.cpp) is
// its oracle: every routine is checked against it over widths that take the
// blocks, the part block and the single pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "raster/fixedpoint.h"
#include "raster/span_vector.h"
#include "raster/spankind.h"
#include "raster/spanstate.h"

namespace spanpixels {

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

// One colour's shade entries laid out by level for the wide Gouraud loop,
// filled as a section's spans come to need them: the levels of neighbouring
// lines mostly overlap, so a section reads each entry about once.
struct LevelColumn {
  uint8_t entry[spanvector::LEVEL_COLUMN_BYTES];
  int32_t low = 256, high = -1; // the entries filled: [low, high]

  // Fills at least [from, to] of the levels below `levels` from the table
  // column at rows (256 bytes a level). It fills a margin beyond what is
  // asked, so that a section's spans seldom store into the column just
  // before reading it as a vector (a load the stores cannot forward to).
  [[gnu::always_inline]] void Cover(const uint8_t* rows, int32_t from, int32_t to, int32_t levels) {
    if (from < low || to > high)
      Extend(rows, from, to, levels);
  }

  [[gnu::noinline]] void Extend(const uint8_t* rows, int32_t from, int32_t to, int32_t levels) {
    constexpr int32_t margin = 32;
    if (low > high) {
      low = from;
      high = from - 1;
    }
    const int32_t newLow = from < low ? std::max(0, from - margin) : low;
    const int32_t newHigh = to > high ? std::min(levels - 1, to + margin) : high;
    for (int32_t l = newLow; l < low; ++l)
      entry[l] = rows[l * 256];
    for (int32_t l = high + 1; l <= newHigh; ++l)
      entry[l] = rows[l * 256];
    low = newLow;
    high = newHigh;
  }
};

// Gouraud spans at least this long take the wide loop, where it runs.
constexpr int32_t WIDE_GOURAUD_PIXELS = 16;
// and only in sections of about this many pixels or more.
constexpr int64_t WIDE_GOURAUD_SECTION_PIXELS = 512;

template <Source S, Treatment T> class Pixels {
  using K = Kind<S, T>;
  static constexpr bool columned = S == Source::Gouraud && T == Treatment::None;

public:
  // column: where a Gouraud span routine lays out its colour's shade entries
  // (kept outside this object, whose address then never leaves the section).
  Pixels(const SpanState& st, uint32_t colorWord, LevelColumn* levelColumn = nullptr)
      : color(static_cast<uint8_t>(colorWord)), texture(st.texture), shade(st.shadeTable),
        blend(st.blendTable), haze(st.hazeTable), shadeLevels(st.shadeLevels), hazeLevels(st.hazeLevels),
        wide(spanvector::HaveBytePermute()), shuffle(spanvector::HaveByteShuffle()), column(levelColumn) {
    if constexpr (S == Source::TextureFlat) {
      // The section's one level: the left edge's, never stepped.
      const int32_t level = std::clamp(st.leftShade >> 16, 0, std::max(shadeLevels - 1, 0));
      shade += static_cast<std::ptrdiff_t>(level) * 256;
    }
    if constexpr (S == Source::Flat && T == Treatment::Blend)
      blend += color * 256;
    if constexpr (S == Source::Gouraud)
      shade += color;
  }

  [[gnu::always_inline]] void Draw(uint8_t* dst, const Span& span) const {
    if constexpr (S == Source::Flat && T == Treatment::None) {
      Fill(dst, color, span.count, wide, shuffle);
    } else if constexpr (S == Source::Flat && T == Treatment::Blend) {
      if (wide && span.count >= 16)
        spanvector::MapInPlace(dst, span.count, blend);
      else if (shuffle && span.count >= 32)
        spanvector::MapInPlace32(dst, span.count, blend);
      else
        Loop<false, false>(dst, span);
    } else if constexpr (columned) {
      if (!span.levelsInside)
        Loop<true, false>(dst, span);
      else if (!wide || span.count < WIDE_GOURAUD_PIXELS || column == nullptr || !WideGouraud(dst, span))
        Loop<false, false>(dst, span);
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
  const bool wide;
  const bool shuffle;

private:
  LevelColumn* const column;

  // A span whose levels all lie in its table, by the wide loop from the
  // colour's column; false (nothing drawn) when the levels leave the column.
  [[gnu::always_inline]] bool WideGouraud(uint8_t* dst, const Span& span) const {
    if constexpr (columned) {
      // The levels of a span run from its first pixel's to its last's.
      const int32_t first = span.s >> 16;
      const int32_t last = fxp::Add(span.s, fxp::Mul(span.count - 1, span.ds)) >> 16;
      const int32_t low = std::min(first, last), high = std::max(first, last);
      const int32_t levels = std::min(shadeLevels, 256);
      if (low < 0 || high >= levels)
        return false;
      column->Cover(shade, low, high, levels);
      spanvector::GouraudSpan(dst, span.count, span.s, span.ds, column->entry, low, high);
      return true;
    } else {
      return false;
    }
  }

  // One pixel from its source byte (texel or colour), levels and destination.
  template <bool ClampShade, bool ClampHaze>
  static uint8_t Pixel(uint8_t x, int32_t s, int32_t h, uint8_t d, const uint8_t* shadeRows,
                       const uint8_t* blendRows, const uint8_t* hazeRows, int32_t sLevels, int32_t hLevels) {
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

  // A run of one colour: short runs by overlapping word stores, long ones by
  // vector stores or memset.
  [[gnu::always_inline]] static void Fill(uint8_t* dst, uint8_t c, int32_t count, bool wideStores,
                                          bool shuffleStores) {
    const uint64_t word = 0x0101010101010101ull * c;
    if (count >= 8) {
      if (count > 32) {
        if (count >= 64 && wideStores)
          spanvector::Fill(dst, c, count);
        else if (shuffleStores)
          spanvector::Fill32(dst, c, count);
        else
          std::memset(dst, c, static_cast<size_t>(count));
        return;
      }
      for (int32_t i = 0; i + 8 < count; i += 8)
        std::memcpy(dst + i, &word, 8);
      std::memcpy(dst + count - 8, &word, 8);
    } else if (count >= 4) {
      const uint32_t half = static_cast<uint32_t>(word);
      std::memcpy(dst, &half, 4);
      std::memcpy(dst + count - 4, &half, 4);
    } else {
      for (int32_t i = 0; i < count; ++i)
        dst[i] = c;
    }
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

  // Eight pixels' texel indices in 16-bit lanes (only the low 16 bits of u and
  // v select a texel) and, for a textured Gouraud span whose levels lie inside
  // a table of at most 256 rows, their shade rows: the 8-bit shade value then
  // fits 16 bits and its high byte is the row.
  struct Lanes {
    __m128i u = _mm_setzero_si128(), v = _mm_setzero_si128();
    __m128i stepU = _mm_setzero_si128(), stepV = _mm_setzero_si128();
    __m128i s = _mm_setzero_si128(), stepS = _mm_setzero_si128();
    bool shade = false;
  };

  static constexpr bool SHADE_LANES = S == Source::TextureGouraud && K::shade8;

  [[gnu::always_inline]] Walk WalkOf(const Span& span) const {
    return Walk{span.u, span.v,  span.s, span.h, span.du, span.dv,     span.ds,   span.dh,
                color,  texture, shade,  blend,  haze,    shadeLevels, hazeLevels};
  }

  template <bool ClampShade> [[gnu::always_inline]] static Lanes LanesOf(const Walk& w) {
    Lanes lanes;
    const __m128i ramp = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    if constexpr (K::textured) {
      const __m128i pixelU = _mm_set1_epi16(static_cast<short>(w.du));
      const __m128i pixelV = _mm_set1_epi16(static_cast<short>(w.dv));
      lanes.u = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(w.u)), _mm_mullo_epi16(pixelU, ramp));
      lanes.v = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(w.v)), _mm_mullo_epi16(pixelV, ramp));
      lanes.stepU = _mm_slli_epi16(pixelU, 3);
      lanes.stepV = _mm_slli_epi16(pixelV, 3);
    }
    if constexpr (SHADE_LANES && !ClampShade) {
      lanes.shade = w.sLevels <= 256;
      const __m128i pixelS = _mm_set1_epi16(static_cast<short>(w.ds));
      lanes.s = _mm_add_epi16(_mm_set1_epi16(static_cast<short>(w.s)), _mm_mullo_epi16(pixelS, ramp));
      lanes.stepS = _mm_slli_epi16(pixelS, 3);
    }
    return lanes;
  }

  // The texel indices of the lanes' eight pixels.
  [[gnu::always_inline]] static __m128i TexelIndices(const Lanes& lanes) {
    const __m128i rowMask = _mm_set1_epi16(static_cast<short>(0xFF00));
    return _mm_or_si128(_mm_and_si128(lanes.v, rowMask), _mm_srli_epi16(lanes.u, 8));
  }

  // The source bytes of eight pixels: their texels, or the colour.
  [[gnu::always_inline]] static void BlockSources(uint8_t (&x)[8], const Walk& w, Lanes& lanes) {
    if constexpr (K::textured) {
      const __m128i index = TexelIndices(lanes);
      const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
      const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        x[k] = w.texels[(lo >> (16 * k)) & 0xFFFF];
        x[k + 4] = w.texels[(hi >> (16 * k)) & 0xFFFF];
      }
      lanes.u = _mm_add_epi16(lanes.u, lanes.stepU);
      lanes.v = _mm_add_epi16(lanes.v, lanes.stepV);
    } else {
#pragma GCC unroll 8
      for (uint8_t& xk : x)
        xk = w.color;
    }
  }

  // Eight textured Gouraud pixels with their shade rows from the lanes.
  template <bool ClampHaze>
  [[gnu::always_inline]] static void BlockShadeLanes(uint8_t (&out)[8], uint8_t (&x)[8],
                                                     const uint8_t (&d)[8], const Walk& w, Lanes& lanes) {
    const __m128i row = _mm_and_si128(lanes.s, _mm_set1_epi16(static_cast<short>(0xFF00)));
    const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(row));
    const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(row, row)));
    lanes.s = _mm_add_epi16(lanes.s, lanes.stepS);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      x[k] = w.shadeRows[((lo >> (16 * k)) & 0xFFFF) + x[k]];
      x[k + 4] = w.shadeRows[((hi >> (16 * k)) & 0xFFFF) + x[k + 4]];
    }
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      uint8_t y = x[k];
      if constexpr (K::blended)
        y = w.blendRows[static_cast<uint32_t>(y) << 8 | d[k]];
      if constexpr (K::hazed)
        y = w.hazeRows[LevelOf<K::haze8, ClampHaze>(fxp::Add(w.h, fxp::Mul(k, w.dh)), w.hLevels) * 256 + y];
      out[k] = y;
    }
  }

  // True when the shade and haze levels do not change across the eight pixels.
  template <bool ClampShade, bool ClampHaze> [[gnu::always_inline]] static bool OneLevel(const Walk& w) {
    bool sameShade = true, sameHaze = true;
    if constexpr (K::gouraud)
      sameShade = LevelOf<K::shade8, ClampShade>(w.s, w.sLevels) ==
                  LevelOf<K::shade8, ClampShade>(fxp::Add(w.s, fxp::Mul(7, w.ds)), w.sLevels);
    if constexpr (K::hazed)
      sameHaze = LevelOf<K::haze8, ClampHaze>(w.h, w.hLevels) ==
                 LevelOf<K::haze8, ClampHaze>(fxp::Add(w.h, fxp::Mul(7, w.dh)), w.hLevels);
    return sameShade && sameHaze;
  }

  // Eight pixels of one level: every pixel reads the same rows.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] static void BlockOneLevel(uint8_t (&out)[8], const uint8_t (&x)[8],
                                                   const uint8_t (&d)[8], const Walk& w) {
    const uint8_t* sRow = w.shadeRows;
    const uint8_t* hRow = w.hazeRows;
    if constexpr (K::gouraud)
      sRow += LevelOf<K::shade8, ClampShade>(w.s, w.sLevels) * 256;
    if constexpr (K::hazed)
      hRow += LevelOf<K::haze8, ClampHaze>(w.h, w.hLevels) * 256;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      uint8_t y = x[k];
      if constexpr (S == Source::Gouraud)
        y = sRow[0];
      else if constexpr (K::shaded)
        y = sRow[y];
      if constexpr (K::blended) {
        if constexpr (S == Source::Flat)
          y = w.blendRows[d[k]];
        else
          y = w.blendRows[static_cast<uint32_t>(y) << 8 | d[k]];
      }
      if constexpr (K::hazed)
        y = hRow[y];
      out[k] = y;
    }
  }

  // Eight pixels whose levels change within the block: each by the definition.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] static void BlockPerPixel(uint8_t (&out)[8], const uint8_t (&x)[8],
                                                   const uint8_t (&d)[8], const Walk& w) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
      out[k] = Pixel<ClampShade, ClampHaze>(x[k], fxp::Add(w.s, fxp::Mul(k, w.ds)),
                                            fxp::Add(w.h, fxp::Mul(k, w.dh)), d[k], w.shadeRows, w.blendRows,
                                            w.hazeRows, w.sLevels, w.hLevels);
  }

  // Eight pixels at dst: the destination bytes read before any of the block
  // is stored, one table row for the block when its level does not change
  // across it.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] static void Block(uint8_t* dst, Walk& w, Lanes& lanes) {
    uint8_t d[8] = {};
    if constexpr (K::blended) {
      uint64_t word;
      std::memcpy(&word, dst, 8);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k)
        d[k] = static_cast<uint8_t>(word >> (8 * k));
    }
    uint8_t x[8];
    uint8_t out[8];
    BlockSources(x, w, lanes);
    bool done = false;
    if constexpr (SHADE_LANES && !ClampShade) {
      if (lanes.shade) {
        BlockShadeLanes<ClampHaze>(out, x, d, w, lanes);
        done = true;
      }
    }
    if (!done) {
      if (OneLevel<ClampShade, ClampHaze>(w))
        BlockOneLevel<ClampShade, ClampHaze>(out, x, d, w);
      else
        BlockPerPixel<ClampShade, ClampHaze>(out, x, d, w);
    }
    w.s = fxp::Add(w.s, fxp::Mul(8, w.ds));
    w.h = fxp::Add(w.h, fxp::Mul(8, w.dh));
    // Byte stores: assembling one word would chain every pixel after the last.
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k)
      reinterpret_cast<volatile uint8_t*>(dst)[k] = out[k];
  }

  // The pixels after the last whole block of a textured span, their texel
  // indices still from the lanes.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] static void TailFromLanes(uint8_t* dst, int32_t i, int32_t count, Walk& w,
                                                   const Lanes& lanes) {
    if (i >= count)
      return;
    alignas(16) uint16_t index[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), TexelIndices(lanes));
    for (int32_t k = 0; i < count; ++i, ++k) {
      uint8_t d = 0;
      if constexpr (K::blended)
        d = dst[i];
      dst[i] = Pixel<ClampShade, ClampHaze>(w.texels[index[k]], w.s, w.h, d, w.shadeRows, w.blendRows,
                                            w.hazeRows, w.sLevels, w.hLevels);
      w.s = fxp::Add(w.s, w.ds);
      w.h = fxp::Add(w.h, w.dh);
    }
  }

  // The definition: pixels i to count - 1, one at a time.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] static void Scalar(uint8_t* dst, int32_t i, int32_t count, Walk& w) {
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
      dst[i] = Pixel<ClampShade, ClampHaze>(x, w.s, w.h, d, w.shadeRows, w.blendRows, w.hazeRows, w.sLevels,
                                            w.hLevels);
      w.s = fxp::Add(w.s, w.ds);
      w.h = fxp::Add(w.h, w.dh);
    }
  }

  // One span: whole blocks of eight, then the rest pixel by pixel.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] void Loop(uint8_t* dst, const Span& span) const {
    Walk w = WalkOf(span);
    const int32_t count = span.count;
    const int32_t whole = count & ~7;
    int32_t i = 0;
    if (whole > 0) {
      Lanes lanes = LanesOf<ClampShade>(w);
      for (; i < whole; i += 8)
        Block<ClampShade, ClampHaze>(dst + i, w, lanes);
      if constexpr (K::textured) {
        TailFromLanes<ClampShade, ClampHaze>(dst, i, count, w, lanes);
        return;
      }
    }
    Scalar<ClampShade, ClampHaze>(dst, i, count, w);
  }
};

} // namespace spanpixels
