// Blocks: the direct span routines' eight pixels at a time, the faster form
// of the scalar loop (span_scalar.h) and the same bytes: texel indices and
// shade rows from 16-bit lanes, the destination read before any of the
// block is stored, one table row for a block whose level does not change.
// Internal to span_direct.cpp.
#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "raster/fixedpoint.h"
#include "raster/span_isa.h"
#include "raster/span_scalar.h"

namespace spanpixels {
inline namespace CORV_SPAN_ISA {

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

template <Source S, Treatment T> struct Blocks {
  using K = Kind<S, T>;

  static constexpr bool SHADE_LANES = S == Source::TextureGouraud && K::shade8;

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
      out[k] = Pixel<S, T, ClampShade, ClampHaze>(x[k], fxp::Add(w.s, fxp::Mul(k, w.ds)),
                                                  fxp::Add(w.h, fxp::Mul(k, w.dh)), d[k], w.shadeRows,
                                                  w.blendRows, w.hazeRows, w.sLevels, w.hLevels);
  }

  // Eight pixels at dst: the destination bytes read before any of the block
  // is stored, one table row for the block when its level does not change
  // across it.
  template <bool ClampShade, bool ClampHaze>
  [[gnu::always_inline]] static void Block(uint8_t* dst, Walk& w, Lanes& lanes) {
    uint8_t d[8] = {};
    if constexpr (K::blended) {
      // Each destination byte read on its own (one load, not a shift and a
      // mask), all before any of the block is stored.
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k)
        d[k] = dst[k];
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
      dst[i] = Pixel<S, T, ClampShade, ClampHaze>(w.texels[index[k]], w.s, w.h, d, w.shadeRows, w.blendRows,
                                                  w.hazeRows, w.sLevels, w.hLevels);
      w.s = fxp::Add(w.s, w.ds);
      w.h = fxp::Add(w.h, w.dh);
    }
  }
};

} // namespace CORV_SPAN_ISA
} // namespace spanpixels
