// FXPGRADIENT: how texture coordinates and shade change per pixel to the right
// (dx) and per line down (dy) across a triangle's plane, all 16.16.
#pragma once

#include <cstdint>

struct FXPGRADIENT {
  int32_t dUdx = 0;
  int32_t dUdy = 0;
  int32_t dVdx = 0;
  int32_t dVdy = 0;
  int32_t dSdx = 0;
  int32_t dSdy = 0;
};
