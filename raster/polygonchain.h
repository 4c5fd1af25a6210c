// WalkChain: one side of a convex screen polygon as the chain of its vertices
// from the top row down, for the edge-table path and the guarded direct path.
// Internal to the rasterizer.
#pragma once

#include <cstdint>

#include "raster/fxpvertex.h"

namespace rasterinternal {

// Walks a polygon from its top vertex in one direction (+1 forwards, -1
// backwards) down to the first vertex on the bottom row, starting at the last
// vertex on the top row; stores at most `capacity` vertices and returns how many.
// Inline: the edge-table path runs it twice a triangle.
inline int WalkChain(const FXPVERTEX* p, int count, int top, int32_t minY, int32_t maxY, int direction,
                     const FXPVERTEX** chain, int capacity) {
  int n = 0;
  int walker = top;
  int32_t row = minY;
  while (row < maxY && n < capacity) {
    const int c = walker;
    walker = (walker + direction + count) % count;
    if (p[c].y == minY && p[walker].y == minY)
      continue;
    chain[n++] = &p[c];
    row = p[c].y;
  }
  return n;
}

} // namespace rasterinternal
