// SORTEDPOLY: a triangle sorted by rows for the direct path: its top, bottom
// and middle vertex, the two vertices that start its left and right edges,
// which of the four shapes it has, and its height in rows.
#pragma once

#include <cstdint>

#include "raster/fxpvertex.h"

// The four shapes a sorted triangle can have.
constexpr int32_t SORTEDPOLY_FLAT_TOP = 1;
constexpr int32_t SORTEDPOLY_FLAT_BOTTOM = 2;
constexpr int32_t SORTEDPOLY_ONE_ROW = 3;
constexpr int32_t SORTEDPOLY_GENERAL = 4;

struct SORTEDPOLY {
  const FXPVERTEX* top = nullptr;
  const FXPVERTEX* bottom = nullptr;
  const FXPVERTEX* middle = nullptr;
  const FXPVERTEX* left = nullptr;
  const FXPVERTEX* right = nullptr;
  int32_t polyCase = 0; // SORTEDPOLY_...
  int32_t height = 0;   // bottom y - top y + 1
};
