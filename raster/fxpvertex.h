// FXPVERTEX: a screen-space vertex in fixed point, the unit every drawing
// stage of the rasterizer passes on.
#pragma once

#include <cstdint>

struct FXPVERTEX {
  int32_t x = 0;     // 16.16 screen column (whole pixels on the draw paths)
  int32_t y = 0;     // screen row
  int32_t u = 0;     // 16.16 texel column
  int32_t v = 0;     // 16.16 texel row
  int32_t shade = 0; // 16.16 shade level
  int32_t haze = 0;  // 16.16 haze level
};
