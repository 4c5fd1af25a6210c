// FXPEDGE: one scan line's entry of an edge table.
#pragma once

#include <cstdint>

struct FXPEDGE {
  int32_t x = 0;     // 16.16
  int32_t u = 0;     // 16.16 texels
  int32_t v = 0;     // 16.16 texels
  int32_t shade = 0; // 16.16 level
};
