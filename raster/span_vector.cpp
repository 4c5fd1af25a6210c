// Wide-vector span loops: a 256-entry byte table applied to 64 pixels at once
// with two-register byte permutes, where the processor has them.
#include "raster/span_vector.h"

#include <immintrin.h>

namespace spanvector {

namespace {

bool Detect() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}

const bool detected = Detect();
bool enabled = true;

}  // namespace

bool wideActive = detected;

bool EnableWideSpans(bool enable) {
  const bool previous = enabled;
  enabled = enable;
  wideActive = detected && enabled;
  return previous;
}

#define CORV_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

// Entries 0-127 from t0:t1, 128-255 from t2:t3, chosen by bit 7.
CORV_WIDE inline __m512i Map(__m512i d, __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
  const __m512i lo = _mm512_permutex2var_epi8(t0, d, t1);
  const __m512i hi = _mm512_permutex2var_epi8(t2, d, t3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(d), lo, hi);
}

}  // namespace

CORV_WIDE void MapInPlace(uint8_t* dst, int32_t count, const uint8_t* row) {
  const __m512i t0 = _mm512_loadu_si512(row);
  const __m512i t1 = _mm512_loadu_si512(row + 64);
  const __m512i t2 = _mm512_loadu_si512(row + 128);
  const __m512i t3 = _mm512_loadu_si512(row + 192);
  int32_t i = 0;
  for (; i + 64 <= count; i += 64) _mm512_storeu_si512(dst + i, Map(_mm512_loadu_si512(dst + i), t0, t1, t2, t3));
  if (i < count) {
    const __mmask64 mask = (~0ull) >> (64 - (count - i));
    const __m512i d = _mm512_maskz_loadu_epi8(mask, dst + i);
    _mm512_mask_storeu_epi8(dst + i, mask, Map(d, t0, t1, t2, t3));
  }
}

CORV_WIDE void Fill(uint8_t* dst, uint8_t c, int32_t count) {
  const __m512i v = _mm512_set1_epi8(static_cast<char>(c));
  // One unaligned store at each end, aligned stores between.
  _mm512_storeu_si512(dst, v);
  _mm512_storeu_si512(dst + count - 64, v);
  uint8_t* p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(dst) + 64) & ~uintptr_t{63});
  uint8_t* const end = dst + count - 64;
  for (; p < end; p += 64) _mm512_store_si512(p, v);
}

}  // namespace spanvector
