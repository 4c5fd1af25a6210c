// The painter's sort's key of a depth: farthest first as unsigned numbers.
// Made where the shapes are registered and in the sort itself.
#pragma once

#include <cstdint>
#include <cstring>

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
