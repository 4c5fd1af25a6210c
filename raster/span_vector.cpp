// Wide-vector span loops: a 256-entry byte table applied to 64 pixels at once
// with two-register byte permutes, where the processor has them, or to 32
// pixels at once with 16-entry byte shuffles, one per high nibble. Also the
// AVX-512 build of the direct routines, with these loops inlined into them.
//
// This unit's AVX-512 code is compiled under a target pragma that begins
// after every header whose inline functions or templates other units share
// (the standard library's, the fixed-point helpers, the span state): those
// stay the portable code every unit emits. What follows the pragma is
// either this unit's own or in the span loops' AVX-512 namespace
// (span_isa.h), so no symbol shared with another unit holds AVX-512 code.
#define CORV_SPAN_AVX512 1

#include "raster/span_vector.h"

#if CORV_SPAN_HAVE_WIDE

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "raster/fixedpoint.h"
#include "raster/fxpvertex.h"
#include "raster/sortedpoly.h"
#include "raster/spankind.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"

namespace spanvector {

namespace {

bool Detect() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
}

bool DetectShuffle() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

const bool detected = Detect();
const bool detectedShuffle = DetectShuffle();
bool enabled = true;

} // namespace

bool wideActive = detected;
bool shuffleActive = detectedShuffle;

bool EnableWideSpans(bool enable) {
  const bool previous = enabled;
  enabled = enable;
  wideActive = detected && enabled;
  shuffleActive = detectedShuffle && enabled;
  return previous;
}

// From here to the matching pop, every function is compiled for AVX-512.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))),                \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi")
#endif

#define CORV_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace {

// Entries 0-127 from t0:t1, 128-255 from t2:t3, chosen by bit 7.
CORV_WIDE inline __m512i Map(__m512i d, __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
  const __m512i lo = _mm512_permutex2var_epi8(t0, d, t1);
  const __m512i hi = _mm512_permutex2var_epi8(t2, d, t3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(d), lo, hi);
}

} // namespace

CORV_WIDE void MapInPlace(uint8_t* dst, int32_t count, const uint8_t* row) {
  const __m512i t0 = _mm512_loadu_si512(row);
  const __m512i t1 = _mm512_loadu_si512(row + 64);
  const __m512i t2 = _mm512_loadu_si512(row + 128);
  const __m512i t3 = _mm512_loadu_si512(row + 192);
  int32_t i = 0;
  for (; i + 64 <= count; i += 64)
    _mm512_storeu_si512(dst + i, Map(_mm512_loadu_si512(dst + i), t0, t1, t2, t3));
  if (i < count) {
    const __mmask64 mask = (~0ull) >> (64 - (count - i));
    const __m512i d = _mm512_maskz_loadu_epi8(mask, dst + i);
    _mm512_mask_storeu_epi8(dst + i, mask, Map(d, t0, t1, t2, t3));
  }
}

CORV_WIDE void Fill(uint8_t* dst, uint8_t c, int32_t count) {
  const __m512i v = _mm512_set1_epi8(static_cast<char>(c));
  // Every store within one aligned 64-byte line: the first and last lines
  // take only the span's bytes, by mask. An unaligned store at each end
  // would write two lines each and the lines next to them twice; the fill
  // is bound by the lines it writes. (count >= 64: the first and last lines
  // differ, or are one whole line stored twice.)
  const uintptr_t at = reinterpret_cast<uintptr_t>(dst);
  const uintptr_t lastByte = at + static_cast<uintptr_t>(count) - 1;
  uint8_t* const first = reinterpret_cast<uint8_t*>(at & ~uintptr_t{63});
  uint8_t* const last = reinterpret_cast<uint8_t*>(lastByte & ~uintptr_t{63});
  _mm512_mask_storeu_epi8(first, ~0ull << (at & 63), v);
  for (uint8_t* p = first + 64; p < last; p += 64)
    _mm512_store_si512(p, v);
  _mm512_mask_storeu_epi8(last, ~0ull >> (63 - (lastByte & 63)), v);
}

// GCC 12's own 512-bit intrinsics start from an undefined register, which its
// uninitialised-value warnings take for a read of one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace {

// The levels of 64 pixels, as bytes, from four vectors of 16 shade values.
CORV_WIDE inline __m512i Levels(__m512i a, __m512i b, __m512i c, __m512i d) {
  __m512i out = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(_mm512_srli_epi32(a, 16)));
  out = _mm512_inserti32x4(out, _mm512_cvtepi32_epi8(_mm512_srli_epi32(b, 16)), 1);
  out = _mm512_inserti32x4(out, _mm512_cvtepi32_epi8(_mm512_srli_epi32(c, 16)), 2);
  return _mm512_inserti32x4(out, _mm512_cvtepi32_epi8(_mm512_srli_epi32(d, 16)), 3);
}

// The entries of levels in registers t0..t3 (Entries 64, 128 or 256).
template <int Entries>
CORV_WIDE inline __m512i Look(__m512i levels, __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
  if constexpr (Entries == 64)
    return _mm512_permutexvar_epi8(levels, t0);
  else if constexpr (Entries == 128)
    return _mm512_permutex2var_epi8(t0, levels, t1);
  else
    return Map(levels, t0, t1, t2, t3);
}

// The span with Entries of the column, from window on, held in registers;
// s gives the levels relative to window.
template <int Entries>
CORV_WIDE inline void GouraudWindow(uint8_t* dst, int32_t count, int32_t s, int32_t ds,
                                    const uint8_t* window) {
  const __m512i t0 = _mm512_loadu_si512(window);
  __m512i t1 = t0, t2 = t0, t3 = t0;
  if constexpr (Entries >= 128)
    t1 = _mm512_loadu_si512(window + 64);
  if constexpr (Entries >= 256) {
    t2 = _mm512_loadu_si512(window + 128);
    t3 = _mm512_loadu_si512(window + 192);
  }
  const __m512i pixel = _mm512_set1_epi32(ds);
  __m512i a = _mm512_add_epi32(
      _mm512_set1_epi32(s),
      _mm512_mullo_epi32(pixel, _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
  if (count <= 16) {
    // A short span: one vector of levels and one masked store.
    const __mmask64 mask = (~0ull) >> (64 - count);
    const __m512i levels = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(_mm512_srli_epi32(a, 16)));
    _mm512_mask_storeu_epi8(dst, mask, Look<Entries>(levels, t0, t1, t2, t3));
    return;
  }
  const __m512i step16 = _mm512_slli_epi32(pixel, 4);
  __m512i b = _mm512_add_epi32(a, step16);
  __m512i c = _mm512_add_epi32(b, step16);
  __m512i d = _mm512_add_epi32(c, step16);
  const __m512i step64 = _mm512_slli_epi32(pixel, 6);
  int32_t i = 0;
  for (; i + 64 <= count; i += 64) {
    _mm512_storeu_si512(dst + i, Look<Entries>(Levels(a, b, c, d), t0, t1, t2, t3));
    a = _mm512_add_epi32(a, step64);
    b = _mm512_add_epi32(b, step64);
    c = _mm512_add_epi32(c, step64);
    d = _mm512_add_epi32(d, step64);
  }
  if (i < count) {
    // Lanes past the span may hold any level; their bytes are not stored.
    const __mmask64 mask = (~0ull) >> (64 - (count - i));
    _mm512_mask_storeu_epi8(dst + i, mask, Look<Entries>(Levels(a, b, c, d), t0, t1, t2, t3));
  }
}

} // namespace

CORV_WIDE void GouraudSpan(uint8_t* dst, int32_t count, int32_t s, int32_t ds, const uint8_t* column,
                           int32_t low, int32_t high) {
  // Levels relative to the window's first entry: taking a whole number of
  // levels off every sum leaves the fractions, so each level drops by as many.
  const int32_t range = high - low;
  if (range < 64)
    GouraudWindow<64>(dst, count, static_cast<int32_t>(static_cast<uint32_t>(s) - (uint32_t(low) << 16)), ds,
                      column + low);
  else if (range < 128)
    GouraudWindow<128>(dst, count, static_cast<int32_t>(static_cast<uint32_t>(s) - (uint32_t(low) << 16)), ds,
                       column + low);
  else
    GouraudWindow<256>(dst, count, s, ds, column);
}

namespace {

// Lanes of a line value: its value at the current line plus k steps.
CORV_WIDE inline __m256i LineLanes(int32_t value, int32_t step) {
  return _mm256_add_epi32(
      _mm256_set1_epi32(value),
      _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// The quotient of each pair truncated towards zero (d > 0), for |n| < 2^24:
// such n and d are exact as floats, and the rounded quotient is nearer to
// n / d than any other whole number is, so truncating it gives the quotient.
CORV_WIDE inline __m256i Quotients(__m256i n, __m256i d) {
  return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
}

// The per-pixel step of a value over a line: round(float((r - l) >> 8) * 1 / width).
CORV_WIDE inline __m256i TexelSteps(__m256i l, __m256i r, __m256 reciprocal) {
  return _mm256_cvtps_epi32(
      _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_sub_epi32(r, l), 8)), reciprocal));
}

} // namespace

CORV_WIDE void TexturedSpans(const TexturedEdges& e, int32_t lines, bool clip, int32_t clipLeft,
                             int32_t clipRight, bool shade, int32_t shadeLevels, bool haze,
                             int32_t hazeLevels, TexturedLines* out) {
  const __mmask8 present = static_cast<__mmask8>((1u << lines) - 1);
  __m256i xl = _mm256_srai_epi32(LineLanes(e.lx, e.dlx), 16);
  __m256i xr = _mm256_srai_epi32(LineLanes(e.rx, e.drx), 16);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i width = _mm256_add_epi32(_mm256_sub_epi32(xr, xl), one);
  __m256i skipped = _mm256_setzero_si256();
  __mmask8 draw;
  if (clip) {
    const __m256i left = _mm256_set1_epi32(clipLeft), right = _mm256_set1_epi32(clipRight);
    draw = _mm256_cmple_epi32_mask(xl, right) & _mm256_cmpge_epi32_mask(xr, left);
    const __mmask8 cut = _mm256_cmplt_epi32_mask(xl, left);
    skipped = _mm256_maskz_sub_epi32(cut, left, xl);
    xl = _mm256_max_epi32(xl, left);
    xr = _mm256_min_epi32(xr, right);
    draw &= _mm256_cmpge_epi32_mask(xr, xl);
  } else {
    draw = _mm256_cmpgt_epi32_mask(width, _mm256_setzero_si256());
  }
  draw &= present;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->start), xl);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->count),
                      _mm256_maskz_add_epi32(draw, _mm256_sub_epi32(xr, xl), one));
  // The divisor of lines that draw nothing is 1; their values are not used.
  const __m256i divisor = _mm256_mask_mov_epi32(one, draw, width);
  // 1 / width as the reciprocal table holds it (a test keeps the table to
  // these quotients): a division gives it sooner than a gather reads it.
  const __m256 reciprocal =
      _mm256_div_ps(_mm256_set1_ps(1.0f),
                    _mm256_cvtepi32_ps(_mm256_min_epi32(divisor, _mm256_set1_epi32(RECIPROCAL_COUNT - 1))));
  const __m256i lu = LineLanes(e.lu, e.dlu), ru = LineLanes(e.ru, e.dru);
  const __m256i lv = LineLanes(e.lv, e.dlv), rv = LineLanes(e.rv, e.drv);
  const __m256i du = TexelSteps(lu, ru, reciprocal), dv = TexelSteps(lv, rv, reciprocal);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->du), du);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->dv), dv);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->u),
                      _mm256_add_epi32(_mm256_srai_epi32(lu, 8), _mm256_mullo_epi32(du, skipped)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->v),
                      _mm256_add_epi32(_mm256_srai_epi32(lv, 8), _mm256_mullo_epi32(dv, skipped)));
  if (shade) {
    const __m256i ls = LineLanes(e.ls, e.dls), rs = LineLanes(e.rs, e.drs);
    const __m256i levels = _mm256_set1_epi32(shadeLevels);
    out->levelsInside = _mm256_cmplt_epu32_mask(_mm256_srai_epi32(ls, 16), levels) &
                        _mm256_cmplt_epu32_mask(_mm256_srai_epi32(rs, 16), levels);
    const __m256i l8 = _mm256_srai_epi32(ls, 8);
    // Both ends shifted by 8 lie within +-2^23, their difference below 2^24.
    const __m256i ds = Quotients(_mm256_sub_epi32(_mm256_srai_epi32(rs, 8), l8), divisor);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->ds), ds);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->s),
                        _mm256_add_epi32(l8, _mm256_mullo_epi32(ds, skipped)));
  }
  if (haze) {
    const __m256i lh = LineLanes(e.lh, e.dlh), rh = LineLanes(e.rh, e.drh);
    const __m256i levels = _mm256_set1_epi32(hazeLevels);
    out->hazeInside = _mm256_cmplt_epu32_mask(_mm256_srai_epi32(lh, 16), levels) &
                      _mm256_cmplt_epu32_mask(_mm256_srai_epi32(rh, 16), levels);
    const __m256i l8 = _mm256_srai_epi32(lh, 8);
    const __m256i dh = Quotients(_mm256_sub_epi32(_mm256_srai_epi32(rh, 8), l8), divisor);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->dh), dh);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->h),
                        _mm256_add_epi32(l8, _mm256_mullo_epi32(dh, skipped)));
  }
}

namespace {

// Sixty-four sums stepped in lanes: value + k * step for pixel k, wrapping.
struct Lanes64 {
  __m512i a, b, c, d, step;
};

CORV_WIDE inline Lanes64 LanesOf64(uint32_t value, uint32_t step) {
  const __m512i pixel = _mm512_set1_epi32(static_cast<int32_t>(step));
  Lanes64 l;
  l.a = _mm512_add_epi32(
      _mm512_set1_epi32(static_cast<int32_t>(value)),
      _mm512_mullo_epi32(pixel, _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
  const __m512i step16 = _mm512_slli_epi32(pixel, 4);
  l.b = _mm512_add_epi32(l.a, step16);
  l.c = _mm512_add_epi32(l.b, step16);
  l.d = _mm512_add_epi32(l.c, step16);
  l.step = _mm512_slli_epi32(pixel, 6);
  return l;
}

CORV_WIDE inline void Next64(Lanes64& l) {
  l.a = _mm512_add_epi32(l.a, l.step);
  l.b = _mm512_add_epi32(l.b, l.step);
  l.c = _mm512_add_epi32(l.c, l.step);
  l.d = _mm512_add_epi32(l.d, l.step);
}

// The low byte of each sum shifted right by 8, for the 64 pixels in order.
CORV_WIDE inline __m512i Bytes64(const Lanes64& l) {
  __m512i out = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(_mm512_srli_epi32(l.a, 8)));
  out = _mm512_inserti32x4(out, _mm512_cvtepi32_epi8(_mm512_srli_epi32(l.b, 8)), 1);
  out = _mm512_inserti32x4(out, _mm512_cvtepi32_epi8(_mm512_srli_epi32(l.c, 8)), 2);
  return _mm512_inserti32x4(out, _mm512_cvtepi32_epi8(_mm512_srli_epi32(l.d, 8)), 3);
}

// row[x] for 64 bytes x, the row's 256 entries read from memory.
CORV_WIDE inline __m512i MapFrom(__m512i x, const uint8_t* row) {
  return Map(x, _mm512_loadu_si512(row), _mm512_loadu_si512(row + 64), _mm512_loadu_si512(row + 128),
             _mm512_loadu_si512(row + 192));
}

template <TexelUse Use>
CORV_WIDE inline void TexelRows(uint8_t* dst, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                                int32_t s, int32_t ds, const uint8_t* texels, const uint8_t* table) {
  Lanes64 lu = LanesOf64(u, du), lv = LanesOf64(v, dv);
  [[maybe_unused]] Lanes64 ls;
  if constexpr (Use == TexelUse::Levels)
    ls = LanesOf64(static_cast<uint32_t>(s), static_cast<uint32_t>(ds));
  [[maybe_unused]] __m512i t0, t1, t2, t3;
  [[maybe_unused]] alignas(64) uint16_t blendAt[2][64];
  if constexpr (Use == TexelUse::Row) {
    t0 = _mm512_loadu_si512(table);
    t1 = _mm512_loadu_si512(table + 64);
    t2 = _mm512_loadu_si512(table + 128);
    t3 = _mm512_loadu_si512(table + 192);
  }
  for (int32_t i = 0; i < count; i += 64) {
    const int32_t n = std::min<int32_t>(64, count - i);
    const __mmask64 inside = n == 64 ? ~0ull : (~0ull) >> (64 - n);
    const uint32_t last = static_cast<uint32_t>(n - 1);
    // The step's texels from its first and last pixels' rows: its v moves
    // by less than a texel, so no other row lies between them.
    const uint32_t row0 = (v >> 8) & 0xFF, row1 = ((v + last * dv) >> 8) & 0xFF;
    const __m512i columns = Bytes64(lu);
    __m512i x = MapFrom(columns, texels + row0 * 256);
    if (row1 != row0)
      x = _mm512_mask_mov_epi8(x,
                               _mm512_cmpeq_epi8_mask(Bytes64(lv), _mm512_set1_epi8(static_cast<char>(row1))),
                               MapFrom(columns, texels + row1 * 256));
    __m512i out = x;
    bool stored = false;
    if constexpr (Use == TexelUse::Row) {
      out = Map(x, t0, t1, t2, t3);
    } else if constexpr (Use == TexelUse::Blend) {
      // An entry a pixel of the 64 KB table: its indices by vector, its
      // entries one by one. The destination is read before any store.
      // The step's indices are stored a step before their entries are read
      // (the step before's are read meanwhile), so that the loads find the
      // stores done. The steps' pixels do not overlap: each step's
      // destination is still unstored when read.
      const __m512i d = _mm512_maskz_loadu_epi8(inside, dst + i);
      uint16_t* const at = blendAt[(i >> 6) & 1];
      _mm512_store_si512(
          at, _mm512_or_si512(_mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(x)), 8),
                              _mm512_cvtepu8_epi16(_mm512_castsi512_si256(d))));
      _mm512_store_si512(
          at + 32,
          _mm512_or_si512(_mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(x, 1)), 8),
                          _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(d, 1))));
      if (i > 0) {
        const uint16_t* const before = blendAt[((i >> 6) & 1) ^ 1];
        uint8_t* const out = dst + i - 64;
#pragma GCC unroll 4
        for (int32_t k = 0; k < 64; ++k)
          out[k] = table[before[k]];
      }
      if (i + 64 >= count) {
#pragma GCC unroll 4
        for (int32_t k = 0; k < n; ++k)
          dst[i + k] = table[at[k]];
      }
      stored = true;
    } else if constexpr (Use == TexelUse::Levels) {
      const int32_t first = s >> 8;
      const int32_t end =
          static_cast<int32_t>(static_cast<uint32_t>(s) + last * static_cast<uint32_t>(ds)) >> 8;
      if (end - first <= 1 && first - end <= 1) {
        // One or two rows of the table, as for the texels.
        out = MapFrom(x, table + first * 256);
        if (end != first)
          out = _mm512_mask_mov_epi8(
              out, _mm512_cmpeq_epi8_mask(Bytes64(ls), _mm512_set1_epi8(static_cast<char>(end))),
              MapFrom(x, table + end * 256));
      } else {
        // More: an entry a pixel, its index by vector.
        const __m512i rowMask = _mm512_set1_epi32(static_cast<int32_t>(0xFFFFFF00u));
        alignas(64) uint32_t at[64];
        _mm512_store_si512(at, _mm512_add_epi32(_mm512_and_si512(ls.a, rowMask),
                                                _mm512_cvtepu8_epi32(_mm512_castsi512_si128(x))));
        _mm512_store_si512(at + 16, _mm512_add_epi32(_mm512_and_si512(ls.b, rowMask),
                                                     _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(x, 1))));
        _mm512_store_si512(at + 32, _mm512_add_epi32(_mm512_and_si512(ls.c, rowMask),
                                                     _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(x, 2))));
        _mm512_store_si512(at + 48, _mm512_add_epi32(_mm512_and_si512(ls.d, rowMask),
                                                     _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(x, 3))));
#pragma GCC unroll 4
        for (int32_t k = 0; k < n; ++k)
          dst[i + k] = table[at[k]];
        stored = true;
      }
      Next64(ls);
      s = static_cast<int32_t>(static_cast<uint32_t>(s) + (static_cast<uint32_t>(ds) << 6));
    }
    if (!stored)
      _mm512_mask_storeu_epi8(dst + i, inside, out);
    Next64(lu);
    Next64(lv);
    v += dv << 6;
  }
}

} // namespace

CORV_WIDE void TexelRowsSpan(TexelUse use, uint8_t* dst, int32_t count, uint32_t u, uint32_t v, uint32_t du,
                             uint32_t dv, int32_t s, int32_t ds, const uint8_t* texels,
                             const uint8_t* table) {
  switch (use) {
  case TexelUse::Texel:
    TexelRows<TexelUse::Texel>(dst, count, u, v, du, dv, s, ds, texels, table);
    break;
  case TexelUse::Row:
    TexelRows<TexelUse::Row>(dst, count, u, v, du, dv, s, ds, texels, table);
    break;
  case TexelUse::Blend:
    TexelRows<TexelUse::Blend>(dst, count, u, v, du, dv, s, ds, texels, table);
    break;
  case TexelUse::Levels:
    TexelRows<TexelUse::Levels>(dst, count, u, v, du, dv, s, ds, texels, table);
    break;
  }
}

} // namespace spanvector

// The direct routines' AVX-512 build: the span loops' templates, in their
// AVX-512 namespace, and the entry points, each with the pixel loops and
// these wide loops inlined (only the level column's fills stay calls).
#include "raster/span_lines.h"

static_assert(CORV_SPAN_WIDE, "the wide routines are compiled with the wide loops");

namespace spanvector {

void GouraudSpans(const GouraudEdges& e, int32_t lines, bool clip, int32_t clipLeft, int32_t clipRight,
                  int32_t shadeLevels, GouraudLines* out) {
  spanpixels::Edges steps;
  steps.dlx = e.dlx, steps.drx = e.drx, steps.dls = e.dls, steps.drs = e.drs;
  spanpixels::GouraudBatch batch;
  if (clip)
    spanpixels::WorkOutGouraudBatch<true>(batch, e.lx, e.rx, e.ls, e.rs, steps, lines, shadeLevels, clipLeft,
                                          clipRight);
  else
    spanpixels::WorkOutGouraudBatch<false>(batch, e.lx, e.rx, e.ls, e.rs, steps, lines, shadeLevels, clipLeft,
                                           clipRight);
  std::memcpy(out->start, batch.start, sizeof out->start);
  std::memcpy(out->count, batch.count, sizeof out->count);
  std::memcpy(out->s, batch.s, sizeof out->s);
  std::memcpy(out->ds, batch.ds, sizeof out->ds);
  out->levelsInside = batch.inside;
}

} // namespace spanvector

namespace spanvector::wide {

using spanpixels::Source;
using spanpixels::Treatment;

#define CORV_WIDE_ROUTINE(source, suffix, treatment)                                                         \
  [[gnu::flatten]] void Span##source##suffix(uint32_t colorWord, int32_t lines, int32_t skip,                \
                                             int32_t clip) {                                                 \
    spanpixels::Section<Source::source, Treatment::treatment>(colorWord, lines, skip, clip);                 \
  }                                                                                                          \
  [[gnu::flatten]] void Triangle##source##suffix(const FastTriangle& triangle) {                             \
    spanpixels::Triangle<Source::source, Treatment::treatment>(triangle);                                    \
  }

CORV_WIDE_ROUTINE(Flat, , None)
CORV_WIDE_ROUTINE(Gouraud, , None)
CORV_WIDE_ROUTINE(Texture, , None)
CORV_WIDE_ROUTINE(TextureFlat, , None)
CORV_WIDE_ROUTINE(TextureGouraud, , None)
CORV_WIDE_ROUTINE(Flat, Blend, Blend)
CORV_WIDE_ROUTINE(Gouraud, Blend, Blend)
CORV_WIDE_ROUTINE(Texture, Blend, Blend)
CORV_WIDE_ROUTINE(TextureFlat, Blend, Blend)
CORV_WIDE_ROUTINE(TextureGouraud, Blend, Blend)
CORV_WIDE_ROUTINE(Flat, Haze, Haze)
CORV_WIDE_ROUTINE(Gouraud, Haze, Haze)
CORV_WIDE_ROUTINE(Texture, Haze, Haze)
CORV_WIDE_ROUTINE(TextureFlat, Haze, Haze)
CORV_WIDE_ROUTINE(TextureGouraud, Haze, Haze)

#undef CORV_WIDE_ROUTINE

} // namespace spanvector::wide

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace spanvector {

#define CORV_SHUFFLE __attribute__((target("avx2")))

namespace {

// row[d] for 32 bytes: for each high nibble, the 16 entries it selects,
// looked up by the low nibble and kept where the high nibble matches.
CORV_SHUFFLE inline __m256i Map32(__m256i d, const uint8_t* row) {
  const __m256i low = _mm256_and_si256(d, _mm256_set1_epi8(0x0F));
  const __m256i high = _mm256_and_si256(d, _mm256_set1_epi8(static_cast<char>(0xF0)));
  __m256i out = _mm256_setzero_si256();
  __m256i nibble = _mm256_setzero_si256();
  const __m256i step = _mm256_set1_epi8(0x10);
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    const __m256i entries =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16 * k)));
    const __m256i found = _mm256_shuffle_epi8(entries, low);
    out = _mm256_blendv_epi8(out, found, _mm256_cmpeq_epi8(high, nibble));
    nibble = _mm256_add_epi8(nibble, step);
  }
  return out;
}

// The same for two vectors at once: each group of 16 entries is loaded once
// for both, and the two selections run side by side.
CORV_SHUFFLE inline void Map64(__m256i d0, __m256i d1, const uint8_t* row, __m256i* out0, __m256i* out1) {
  const __m256i lowMask = _mm256_set1_epi8(0x0F);
  const __m256i highMask = _mm256_set1_epi8(static_cast<char>(0xF0));
  const __m256i low0 = _mm256_and_si256(d0, lowMask), high0 = _mm256_and_si256(d0, highMask);
  const __m256i low1 = _mm256_and_si256(d1, lowMask), high1 = _mm256_and_si256(d1, highMask);
  __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
  __m256i nibble = _mm256_setzero_si256();
  const __m256i step = _mm256_set1_epi8(0x10);
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    const __m256i entries =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16 * k)));
    a = _mm256_blendv_epi8(a, _mm256_shuffle_epi8(entries, low0), _mm256_cmpeq_epi8(high0, nibble));
    b = _mm256_blendv_epi8(b, _mm256_shuffle_epi8(entries, low1), _mm256_cmpeq_epi8(high1, nibble));
    nibble = _mm256_add_epi8(nibble, step);
  }
  *out0 = a;
  *out1 = b;
}

} // namespace

CORV_SHUFFLE void MapInPlace32(uint8_t* dst, int32_t count, const uint8_t* row) {
  // The last 32 bytes, which may overlap the blocks before them, are mapped
  // from what they held before anything was stored.
  const __m256i last = Map32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + count - 32)), row);
  int32_t i = 0;
  for (; i + 64 <= count; i += 64) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    __m256i a, b;
    Map64(_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1), row, &a, &b);
    _mm256_storeu_si256(p, a);
    _mm256_storeu_si256(p + 1, b);
  }
  if (i + 32 <= count) {
    __m256i* p = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(p, Map32(_mm256_loadu_si256(p), row));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + count - 32), last);
}

CORV_SHUFFLE void Fill32(uint8_t* dst, uint8_t c, int32_t count) {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(c));
  // One unaligned store at each end, aligned stores between.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + count - 32), v);
  uint8_t* p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(dst) + 32) & ~uintptr_t{31});
  uint8_t* const end = dst + count - 32;
  for (; p < end; p += 32)
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

} // namespace spanvector

#else

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/spanstate.h"

// Other processors (the web build's WebAssembly): the wide loops never run
// and the spans take their portable loops; these entry points still do what
// their callers ask, a byte at a time.
namespace spanvector {

namespace {
bool enabled = true;
} // namespace

bool wideActive = false;
bool shuffleActive = false;

bool EnableWideSpans(bool enable) {
  const bool previous = enabled;
  enabled = enable;
  return previous;
}

void MapInPlace(uint8_t* dst, int32_t count, const uint8_t* row) {
  for (int32_t i = 0; i < count; ++i)
    dst[i] = row[dst[i]];
}

void Fill(uint8_t* dst, uint8_t c, int32_t count) {
  std::memset(dst, c, static_cast<size_t>(count));
}

void MapInPlace32(uint8_t* dst, int32_t count, const uint8_t* row) {
  MapInPlace(dst, count, row);
}

void Fill32(uint8_t* dst, uint8_t c, int32_t count) {
  Fill(dst, c, count);
}

void GouraudSpan(uint8_t* dst, int32_t count, int32_t s, int32_t ds, const uint8_t* column, int32_t,
                 int32_t) {
  for (int32_t k = 0; k < count; ++k) {
    dst[k] = column[s >> 16];
    s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
  }
}

void TexelRowsSpan(TexelUse use, uint8_t* dst, int32_t count, uint32_t u, uint32_t v, uint32_t du,
                   uint32_t dv, int32_t s, int32_t ds, const uint8_t* texels, const uint8_t* table) {
  for (int32_t k = 0; k < count; ++k, u += du, v += dv) {
    const uint8_t x = texels[(v & 0xFF00u) | ((u >> 8) & 0xFFu)];
    switch (use) {
    case TexelUse::Texel:
      dst[k] = x;
      break;
    case TexelUse::Row:
      dst[k] = table[x];
      break;
    case TexelUse::Blend:
      dst[k] = table[static_cast<uint32_t>(x) << 8 | dst[k]];
      break;
    case TexelUse::Levels:
      dst[k] = table[(s >> 8) * 256 + x];
      break;
    }
    s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
  }
}

void TexturedSpans(const TexturedEdges& e, int32_t lines, bool clip, int32_t clipLeft, int32_t clipRight,
                   bool shade, int32_t shadeLevels, bool haze, int32_t hazeLevels, TexturedLines* out) {
  // The section loop's own steps, one line at a time.
  auto at = [](int32_t value, int32_t step, int32_t k) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) +
                                static_cast<uint32_t>(step) * static_cast<uint32_t>(k));
  };
  auto inside = [](int32_t a, int32_t b, int32_t levels) {
    return static_cast<uint32_t>(a >> 16) < static_cast<uint32_t>(levels) &&
           static_cast<uint32_t>(b >> 16) < static_cast<uint32_t>(levels);
  };
  out->levelsInside = out->hazeInside = 0;
  for (int32_t k = 0; k < lines; ++k) {
    int32_t xl = at(e.lx, e.dlx, k) >> 16, xr = at(e.rx, e.drx, k) >> 16;
    const int32_t width = xr - xl + 1;
    int32_t skipped = 0;
    bool draw = width > 0;
    if (clip) {
      draw = xl <= clipRight && xr >= clipLeft;
      if (xl < clipLeft) {
        skipped = clipLeft - xl;
        xl = clipLeft;
      }
      xr = std::min(xr, clipRight);
      draw = draw && xr >= xl;
    }
    out->start[k] = xl;
    out->count[k] = draw ? xr - xl + 1 : 0;
    if (!draw)
      continue;
    const float r = 1.0f / static_cast<float>(std::min(width, RECIPROCAL_COUNT - 1));
    const int32_t lu = at(e.lu, e.dlu, k), ru = at(e.ru, e.dru, k);
    const int32_t lv = at(e.lv, e.dlv, k), rv = at(e.rv, e.drv, k);
    out->du[k] = static_cast<uint32_t>(static_cast<int32_t>(std::nearbyintf(
        static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(ru) - static_cast<uint32_t>(lu)) >> 8) *
        r)));
    out->dv[k] = static_cast<uint32_t>(static_cast<int32_t>(std::nearbyintf(
        static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(rv) - static_cast<uint32_t>(lv)) >> 8) *
        r)));
    out->u[k] = static_cast<uint32_t>(lu >> 8) + out->du[k] * static_cast<uint32_t>(skipped);
    out->v[k] = static_cast<uint32_t>(lv >> 8) + out->dv[k] * static_cast<uint32_t>(skipped);
    if (shade) {
      const int32_t ls = at(e.ls, e.dls, k), rs = at(e.rs, e.drs, k);
      out->levelsInside |= inside(ls, rs, shadeLevels) ? 1u << k : 0u;
      out->ds[k] = ((rs >> 8) - (ls >> 8)) / width;
      out->s[k] = at(ls >> 8, out->ds[k], skipped);
    }
    if (haze) {
      const int32_t lh = at(e.lh, e.dlh, k), rh = at(e.rh, e.drh, k);
      out->hazeInside |= inside(lh, rh, hazeLevels) ? 1u << k : 0u;
      out->dh[k] = ((rh >> 8) - (lh >> 8)) / width;
      out->h[k] = at(lh >> 8, out->dh[k], skipped);
    }
  }
}

} // namespace spanvector

#endif
