// Wide-vector span loops: a 256-entry byte table applied to 64 pixels at once
// with two-register byte permutes, where the processor has them, or to 32
// pixels at once with 16-entry byte shuffles, one per high nibble.
#include "raster/span_vector.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace spanvector {

namespace {

bool Detect() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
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

#define CORV_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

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
  // One unaligned store at each end, aligned stores between.
  _mm512_storeu_si512(dst, v);
  _mm512_storeu_si512(dst + count - 64, v);
  uint8_t* p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(dst) + 64) & ~uintptr_t{63});
  uint8_t* const end = dst + count - 64;
  for (; p < end; p += 64)
    _mm512_store_si512(p, v);
}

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

#include <cstring>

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

} // namespace spanvector

#endif
