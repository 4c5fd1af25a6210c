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

// GCC 12's own 512-bit intrinsics start from an undefined register, which its
// uninitialised-value warning takes for a read of one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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

void GouraudSpan(uint8_t* dst, int32_t count, int32_t s, int32_t ds, const uint8_t* column, int32_t,
                 int32_t) {
  for (int32_t k = 0; k < count; ++k) {
    dst[k] = column[s >> 16];
    s = static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(ds));
  }
}

} // namespace spanvector

#endif
