// The painter's sort's key of a depth: farthest first as unsigned numbers.
// Made where the shapes are registered and in the sort itself.
#pragma once

#include <cstdint>
#include <cstring>

// The two zeros are one depth; a depth that is not a number counts as the
// farthest, so such a shape goes first, always in the same place.
inline uint32_t FarthestFirst(float depth) {
  if (depth != depth)
    return 0;
  if (depth == 0.0f)
    depth = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &depth, sizeof bits);
  const uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return ~ascending;
}
