// XORSHIFT: the small random-number generator of tests that draw random cases,
// the same sequence from a seed on every machine and compiler.
#pragma once

#include <cstdint>

struct XORSHIFT {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};
