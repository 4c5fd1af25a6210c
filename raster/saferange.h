// The corner range within which the direct path's 16.16 arithmetic and
// reciprocal table hold, the tests against it, and a corner in doubles for
// the guarded path that draws what lies beyond. Internal to the rasterizer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/rectangle.h"
#include "raster/g3ddraw.h"
#include "raster/screenextent.h"

namespace rasterinternal {

// Corners within this many pixels of the origin keep every difference of two
// x values inside 16.16 and every height and width below the reciprocal table.
constexpr int32_t SAFE_COORDINATE = 14000;
// How far beyond the viewport a corner may lie before the polygon is clipped.
constexpr int32_t GUARD_MARGIN = 8192;

inline Bounds SafeBounds(const RECTANGLE& viewPort) {
  return Bounds{std::max(viewPort.left - GUARD_MARGIN, -SAFE_COORDINATE),
                std::max(viewPort.top - GUARD_MARGIN, -SAFE_COORDINATE),
                std::min(viewPort.right + GUARD_MARGIN, SAFE_COORDINATE),
                std::min(viewPort.bottom + GUARD_MARGIN, SAFE_COORDINATE)};
}

inline bool InsideSafeRange(const Extent& e, const Bounds& b) {
  return e.minColumn >= b.left && e.maxColumn <= b.right && e.minRow >= b.top && e.maxRow <= b.bottom;
}

inline bool InsideSafeRange(const Extent& e, const RECTANGLE& viewPort) {
  return InsideSafeRange(e, SafeBounds(viewPort));
}

inline bool InsideSafeRange(const G3DSCREENVERTEX* v, int count, const RECTANGLE& viewPort) {
  const Bounds b = SafeBounds(viewPort);
  for (int i = 0; i < count; ++i) {
    if (!(v[i].x >= b.left && v[i].x < b.right + 1.0 && v[i].y >= b.top && v[i].y < b.bottom + 1.0))
      return false;
  }
  return true;
}

inline G3DSCREENVERTEX ScreenVertex(const FXPVERTEX& p) {
  return G3DSCREENVERTEX{static_cast<double>(p.x >> 16), static_cast<double>(p.y),
                         static_cast<double>(p.u),       static_cast<double>(p.v),
                         static_cast<double>(p.shade),   static_cast<double>(p.haze)};
}

} // namespace rasterinternal
