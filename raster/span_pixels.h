// The pixel loops of the direct span routines: what one span writes for each
// colour source and treatment, by the wide loops where they run, else by
// blocks of eight (span_blocks.h) and single pixels (span_scalar.h).
// Internal to span_direct.cpp.
//
// The scalar loop is the definition of every routine's bytes; the blocks and
// the wide loops are faster ways to the same bytes. The tests' per-pixel
// reference (tests/raster/spans_tests.cpp) is its oracle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

#include "raster/fixedpoint.h"
#include "raster/span_blocks.h"
#include "raster/span_isa.h"
#include "raster/span_scalar.h"
#include "raster/span_vector.h"
#include "raster/spanstate.h"

namespace spanpixels {
inline namespace CORV_SPAN_ISA {

// One colour's shade entries laid out by level for the wide Gouraud loop,
// filled as a section's spans come to need them: the levels of neighbouring
// lines mostly overlap, so a section reads each entry about once.
struct LevelColumn {
  LevelColumn() = default;
  LevelColumn(const LevelColumn&) = delete;
  LevelColumn& operator=(const LevelColumn&) = delete;

  // The entries: the column's own, or a colour's in the kept columns
  // (span_lines.h), with room to read a window past the last level either way.
  uint8_t* entry = own;
  int32_t low = 256, high = -1; // the entries filled: [low, high]
  uint8_t own[spanvector::LEVEL_COLUMN_BYTES];

  // Fills at least [from, to] of the levels below `levels` from the table
  // column at rows (256 bytes a level). It fills a margin beyond what is
  // asked, so that a section's spans seldom store into the column just
  // before reading it as a vector (a load the stores cannot forward to).
  [[gnu::always_inline]] void Cover(const uint8_t* rows, int32_t from, int32_t to, int32_t levels) {
    if (from < low || to > high)
      Extend(rows, from, to, levels);
  }

  // Fills the levels from..to (clamped to the table) of an empty column at
  // once, without a margin: a triangle's levels lie about within its
  // corners'. Filling them before the first span spares that span's read of
  // the column the wait for the stores of a fill just before it.
  [[gnu::noinline]] void Prime(const uint8_t* rows, int32_t from, int32_t to, int32_t levels) {
    from = std::max(from, 0);
    to = std::min(to, levels - 1);
    if (from > to)
      return;
    int32_t l = from;
    // Four levels a step: four independent reads of four cache lines.
    for (; l + 3 <= to; l += 4) {
      const uint8_t a = rows[l * 256], b = rows[(l + 1) * 256], c = rows[(l + 2) * 256],
                    d = rows[(l + 3) * 256];
      entry[l] = a;
      entry[l + 1] = b;
      entry[l + 2] = c;
      entry[l + 3] = d;
    }
    for (; l <= to; ++l)
      entry[l] = rows[l * 256];
    low = from;
    high = to;
  }

  [[gnu::noinline]] void Extend(const uint8_t* rows, int32_t from, int32_t to, int32_t levels) {
    constexpr int32_t margin = 8;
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

#if CORV_SPAN_WIDE
// Whether this thread keeps entries from one triangle to the next (the
// columns of span_lines.h, the turned texture below): one thread of the
// process does, the first to ask, so that their memory is taken once and
// not once a thread (and touched only when used); the others draw as
// without them, to the same bytes.
inline bool KeepsOnThisThread() {
  static constinit thread_local signed char keeps = 0; // 0: not asked yet
  static int claimed = 0;
  if (keeps == 0) [[unlikely]]
    keeps = __atomic_exchange_n(&claimed, 1, __ATOMIC_RELAXED) == 0 ? 1 : -1;
  return keeps > 0;
}

// A frame's texture turned across, kept by one thread: texel (u, v) at u * 256 + v,
// so that spans whose texels run down a texture column read them along a
// row of it. Within a frame the textures' contents stay as they are (the
// span state's table epoch says which frame); the texture is turned once its
// frame's spans down columns have reached about as many pixels as turning it
// costs, which the row loop then spares them.
struct KeptTexels {
  static constexpr int32_t TURN_PIXELS = 8192;
  uint64_t epoch = 0;
  const uint8_t* texels = nullptr;
  int32_t waiting = TURN_PIXELS; // pixels to go before the texture is turned
  bool turned = false;
  alignas(64) uint8_t across[256 * 256] = {};

  // The texture turned across for a span of `pixels` of this frame; null while
  // it is not (yet) worth turning.
  [[gnu::always_inline]] const uint8_t* Across(uint64_t tableEpoch, const uint8_t* t, int32_t pixels) {
    if (turned && epoch == tableEpoch && texels == t) [[likely]]
      return across;
    return Turn(tableEpoch, t, pixels);
  }

  [[gnu::noinline]] const uint8_t* Turn(uint64_t tableEpoch, const uint8_t* t, int32_t pixels) {
    if (epoch != tableEpoch || texels != t) {
      epoch = tableEpoch;
      texels = t;
      waiting = TURN_PIXELS;
      turned = false;
    }
    waiting -= pixels;
    if (waiting > 0)
      return nullptr;
    // Blocks of 8 x 8 texels: eight rows' eight bytes in one register,
    // turned by one permute, stored as eight columns' eight bytes.
    alignas(64) uint8_t order[64];
    for (int32_t k = 0; k < 64; ++k)
      order[k] = static_cast<uint8_t>((k & 7) * 8 + (k >> 3));
    const __m512i turn = _mm512_load_si512(order);
    for (int32_t v = 0; v < 256; v += 8) {
      for (int32_t u = 0; u < 256; u += 8) {
        const uint8_t* in = t + v * 256 + u;
        uint64_t r[8];
        for (int32_t k = 0; k < 8; ++k)
          std::memcpy(&r[k], in + k * 256, 8);
        const __m512i block = _mm512_set_epi64(static_cast<long long>(r[7]), static_cast<long long>(r[6]),
                                               static_cast<long long>(r[5]), static_cast<long long>(r[4]),
                                               static_cast<long long>(r[3]), static_cast<long long>(r[2]),
                                               static_cast<long long>(r[1]), static_cast<long long>(r[0]));
        const __m512i out = _mm512_permutexvar_epi8(turn, block);
        uint8_t* o = across + u * 256 + v;
        const __m128i p0 = _mm512_castsi512_si128(out), p1 = _mm512_extracti32x4_epi32(out, 1);
        const __m128i p2 = _mm512_extracti32x4_epi32(out, 2), p3 = _mm512_extracti32x4_epi32(out, 3);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), p0);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 256), _mm_unpackhi_epi64(p0, p0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 512), p1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 768), _mm_unpackhi_epi64(p1, p1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 1024), p2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 1280), _mm_unpackhi_epi64(p2, p2));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 1536), p3);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 1792), _mm_unpackhi_epi64(p3, p3));
      }
    }
    turned = true;
    return across;
  }
};

// Only the AVX-512 unit's routines turn textures, on the thread that keeps.
static constinit KeptTexels keptTexels;
#endif

// Gouraud spans at least this long take the wide loop, where it runs.
constexpr int32_t WIDE_GOURAUD_PIXELS = 4;
// and only in sections of about this many pixels or more,
constexpr int64_t WIDE_GOURAUD_SECTION_PIXELS = 512;
// or in whole triangles of this many, whose column is filled once, before
// their first span, for the levels between their corners'.
constexpr int64_t WIDE_GOURAUD_TRIANGLE_PIXELS = 128;
// Solid one-colour triangles take the AVX-512 routines (their 64-byte fills)
// from this many pixels; smaller ones fill as fast with the portable ones.
constexpr int64_t WIDE_FLAT_TRIANGLE_PIXELS = 2048;

// Textured spans at least this long whose texels lie along texture rows take
// the wide loop, where it runs.
constexpr int32_t WIDE_TEXEL_PIXELS = 16;
// and those whose second table is read an entry a pixel at least this long.
constexpr int32_t WIDE_TEXEL_LOOKUP_PIXELS = 48;

template <Source S, Treatment T> class Pixels {
  using K = Kind<S, T>;
  static constexpr bool columned = S == Source::Gouraud && T == Treatment::None;

public:
  // column: where a Gouraud span routine lays out its colour's shade entries
  // (kept outside this object, whose address then never leaves the section).
  Pixels(const SpanState& st, uint32_t colorWord, LevelColumn* levelColumn = nullptr)
      : color(static_cast<uint8_t>(colorWord)), texture(st.texture), shade(st.shadeTable),
        blend(st.blendTable), haze(st.hazeTable), shadeLevels(st.shadeLevels), hazeLevels(st.hazeLevels),
        shuffle(wide || spanvector::HaveByteShuffle()), tableEpoch(st.tableEpoch), column(levelColumn) {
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
      Fill(dst, color, span.count, shuffle);
    } else if constexpr (S == Source::Flat && T == Treatment::Blend) {
      if (Wide(dst, span))
        return;
      if (shuffle && span.count >= 32)
        spanvector::MapInPlace32(dst, span.count, blend);
      else
        Loop<false, false>(dst, span);
    } else if constexpr (columned || (S == Source::TextureGouraud && T == Treatment::None)) {
      if (!span.levelsInside)
        Loop<true, false>(dst, span);
      else if (!Wide(dst, span))
        Loop<false, false>(dst, span);
    } else if constexpr ((S == Source::Texture && T != Treatment::Haze) ||
                         (S == Source::TextureFlat && T == Treatment::None)) {
      if (!Wide(dst, span))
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
  // The 512-bit loops: compiled into the AVX-512 unit's routines only.
  static constexpr bool wide = CORV_SPAN_WIDE != 0;
  const bool shuffle;
  const uint64_t tableEpoch;

private:
  LevelColumn* const column;

  // A span by a 512-bit loop where one suits it (its levels, if any, inside
  // their table); false, nothing drawn, where none does or none is compiled.
  [[gnu::always_inline]] bool Wide(uint8_t* dst, const Span& span) const {
    if constexpr (!wide) {
      return false;
    } else if constexpr (S == Source::Flat && T == Treatment::Blend) {
      if (span.count < 16)
        return false;
      spanvector::MapInPlace(dst, span.count, blend);
      return true;
    } else if constexpr (columned) {
      return span.count >= WIDE_GOURAUD_PIXELS && column != nullptr && WideGouraud(dst, span);
    } else if constexpr (S == Source::Texture && T != Treatment::Haze) {
      return T == Treatment::Blend
                 ? Texels(spanvector::TexelUse::Blend, WIDE_TEXEL_LOOKUP_PIXELS, dst, span, blend)
                 : Texels(spanvector::TexelUse::Texel, WIDE_TEXEL_PIXELS, dst, span, blend);
    } else if constexpr (S == Source::TextureFlat && T == Treatment::None) {
      return Texels(spanvector::TexelUse::Row, WIDE_TEXEL_PIXELS, dst, span, shade);
    } else if constexpr (S == Source::TextureGouraud && T == Treatment::None) {
      return shadeLevels <= 256 &&
             Texels(spanvector::TexelUse::Levels, WIDE_TEXEL_LOOKUP_PIXELS, dst, span, shade);
    } else {
      return false;
    }
  }

  // A textured span of at least `least` pixels by the row loop: from the
  // texture's rows where its texels lie along them, or from the rows of the
  // texture turned across (the same texels) where they run down its columns
  // and the frame's texture has been turned; false, nothing drawn, otherwise.
  [[gnu::always_inline]] bool Texels(spanvector::TexelUse use, int32_t least, uint8_t* dst, const Span& span,
                                     const uint8_t* table) const {
    if (span.count < least)
      return false;
    if (spanvector::TexelRowsFit(span.dv)) {
      spanvector::TexelRowsSpan(use, dst, span.count, span.u, span.v, span.du, span.dv, span.s, span.ds,
                                texture, table);
      return true;
    }
#if CORV_SPAN_WIDE
    // (Not for levels, where the row loop reads an entry a pixel: spans down
    // columns measured faster by the blocks.)
    if (use != spanvector::TexelUse::Levels && tableEpoch != 0 && spanvector::TexelRowsFit(span.du) &&
        KeepsOnThisThread()) {
      if (const uint8_t* across = keptTexels.Across(tableEpoch, texture, span.count)) {
        spanvector::TexelRowsSpan(use, dst, span.count, span.v, span.u, span.dv, span.du, span.s, span.ds,
                                  across, table);
        return true;
      }
    }
#endif
    return false;
  }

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

  // A run of one colour: short runs by overlapping word stores, long ones by
  // vector stores or memset.
  [[gnu::always_inline]] static void Fill(uint8_t* dst, uint8_t c, int32_t count, bool shuffleStores) {
    const uint64_t word = 0x0101010101010101ull * c;
    if (count >= 8) {
      if (count > 32) {
        if constexpr (wide) {
          if (count >= 64) {
            spanvector::Fill(dst, c, count);
            return;
          }
        }
        if (shuffleStores)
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
    } else if (count >= 2) {
      const uint16_t pair = static_cast<uint16_t>(word);
      std::memcpy(dst, &pair, 2);
      std::memcpy(dst + count - 2, &pair, 2);
    } else if (count == 1) {
      dst[0] = c;
    }
  }

  [[gnu::always_inline]] Walk WalkOf(const Span& span) const {
    return Walk{span.u, span.v,  span.s, span.h, span.du, span.dv,     span.ds,   span.dh,
                color,  texture, shade,  blend,  haze,    shadeLevels, hazeLevels};
  }

  // One span: whole blocks of eight, then the rest pixel by pixel.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] void Loop(uint8_t* dst, const Span& span) const {
    Walk w = WalkOf(span);
    const int32_t count = span.count;
    const int32_t whole = count & ~7;
    int32_t i = 0;
    if (whole > 0) {
      using B = Blocks<S, T>;
      Lanes lanes = B::template LanesOf<ClampShade>(w);
      for (; i < whole; i += 8)
        B::template Block<ClampShade, ClampHaze>(dst + i, w, lanes);
      if constexpr (K::textured) {
        B::template TailFromLanes<ClampShade, ClampHaze>(dst, i, count, w, lanes);
        return;
      }
    }
    Scalar<S, T, ClampShade, ClampHaze>(dst, i, count, w);
  }
};

} // namespace CORV_SPAN_ISA
} // namespace spanpixels
