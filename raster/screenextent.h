// Extent: the columns and rows a screen triangle spans, from its corners;
// Bounds: a range of columns and rows. Internal to the rasterizer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/fxpvertex.h"

namespace rasterinternal {

struct Extent {
  int32_t minColumn, maxColumn, minRow, maxRow;
};

struct Bounds {
  int32_t left, top, right, bottom;
};

inline Extent ExtentOf(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2) {
  const int32_t c0 = v0->x >> 16, c1 = v1->x >> 16, c2 = v2->x >> 16;
  return Extent{std::min({c0, c1, c2}), std::max({c0, c1, c2}), std::min({v0->y, v1->y, v2->y}),
                std::max({v0->y, v1->y, v2->y})};
}

} // namespace rasterinternal
