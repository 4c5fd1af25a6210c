// The painter's sort's key of a depth: farthest first as unsigned numbers.
// Made where the shapes are registered and in the sort itself.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#define CORV_SORTKEY_LANES 1
#else
#define CORV_SORTKEY_LANES 0
#endif

// The two zeros are one depth; a depth that is not a number counts as the
// farthest, so such a shape goes first, always in the same place.
// Without branches: adding +0 makes -0 into +0 and leaves every other
// value as it is; a negative depth's bits are all turned, a positive one's
// sign bit only.
inline uint32_t FarthestFirst(float depth) {
  const float same = depth + 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &same, sizeof bits);
  const uint32_t negative = static_cast<uint32_t>(static_cast<int32_t>(bits) >> 31);
  const uint32_t ascending = bits ^ (negative | 0x80000000u);
  return depth != depth ? 0u : ~ascending;
}

#if CORV_SORTKEY_LANES
// FarthestFirst of four depths in the lanes of a register, by the same steps.
inline __m128i FarthestFirstLanes(__m128 depth) {
  const __m128i bits = _mm_castps_si128(_mm_add_ps(depth, _mm_setzero_ps()));
  const __m128i negative = _mm_srai_epi32(bits, 31);
  const __m128i ascending = _mm_xor_si128(bits, _mm_or_si128(negative, _mm_set1_epi32(INT32_MIN)));
  return _mm_andnot_si128(ascending, _mm_castps_si128(_mm_cmpord_ps(depth, depth)));
}
#endif
