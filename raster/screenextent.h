// Extent: the columns and rows a screen triangle spans, from its corners;
// Bounds: a range of columns and rows. Internal to the rasterizer.
#pragma once

#include <cstdint>

#include "raster/fxpvertex.h"

namespace rasterinternal {

struct Extent {
  int32_t minColumn, maxColumn, minRow, maxRow;
};

struct Bounds {
  int32_t left, top, right, bottom;
};

// The lesser and the greater of two values, either marked as likely as the
// other, so that they compile to selects rather than branches, which the
// corners of a mesh's triangles, coming in every order, would mispredict.
inline int32_t Least(int32_t a, int32_t b) {
  return __builtin_expect_with_probability(b < a, 1, 0.5) ? b : a;
}
inline int32_t Most(int32_t a, int32_t b) {
  return __builtin_expect_with_probability(a < b, 1, 0.5) ? b : a;
}

inline Extent ExtentOf(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2) {
  const int32_t c0 = v0->x >> 16, c1 = v1->x >> 16, c2 = v2->x >> 16;
  const int32_t r0 = v0->y, r1 = v1->y, r2 = v2->y;
  return Extent{Least(c0, Least(c1, c2)), Most(c0, Most(c1, c2)), Least(r0, Least(r1, r2)),
                Most(r0, Most(r1, r2))};
}

} // namespace rasterinternal
