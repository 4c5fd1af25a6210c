// The limits within which the direct path's 16.16 arithmetic and reciprocal
// table hold, and the checks on the textures and tables a triangle uses.
// Internal to the rasterizer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/colortable.h"
#include "graphics/image.h"
#include "raster/g3ddraw.h"

namespace g3dlimits {

// Corners within this many pixels of the origin keep every difference of two
// x values inside 16.16 and every height and width below the reciprocal table.
constexpr int32_t SAFE_COORDINATE = 14000;
// How far beyond the viewport a corner may lie before the polygon is clipped.
constexpr int32_t GUARD_MARGIN = 8192;

struct Bounds {
  int32_t left, top, right, bottom;
};

inline Bounds SafeBounds(const RECTANGLE& viewPort) {
  return Bounds{std::max(viewPort.left - GUARD_MARGIN, -SAFE_COORDINATE),
                std::max(viewPort.top - GUARD_MARGIN, -SAFE_COORDINATE),
                std::min(viewPort.right + GUARD_MARGIN, SAFE_COORDINATE),
                std::min(viewPort.bottom + GUARD_MARGIN, SAFE_COORDINATE)};
}

// The columns and rows a screen triangle spans, from its corners.
struct Extent {
  int32_t minColumn, maxColumn, minRow, maxRow;
};

inline Extent ExtentOf(const FXPVERTEX* v0, const FXPVERTEX* v1, const FXPVERTEX* v2) {
  const int32_t c0 = v0->x >> 16, c1 = v1->x >> 16, c2 = v2->x >> 16;
  return Extent{std::min({c0, c1, c2}), std::max({c0, c1, c2}), std::min({v0->y, v1->y, v2->y}),
                std::max({v0->y, v1->y, v2->y})};
}

inline bool InsideSafeRange(const Extent& e, const RECTANGLE& viewPort) {
  const Bounds b = SafeBounds(viewPort);
  return e.minColumn >= b.left && e.maxColumn <= b.right && e.minRow >= b.top && e.maxRow <= b.bottom;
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

// The texels of a texture the span routines can index: 8-bit, 256 bytes a
// row, at least 256 rows. Anything else counts as no texture.
inline const uint8_t* UsableTexture(IMAGE* texture) {
  if (texture == nullptr || texture->GetBuffer() == nullptr)
    return nullptr;
  if (texture->GetFormat() != 1 || texture->GetBytesPerRow() != 256 || texture->GetHeight() < 256)
    return nullptr;
  return texture->GetBuffer();
}

// Rows of a shade or haze table, or 0 when it has none.
inline int32_t UsableLevels(const COLORTABLE* table) {
  if (table == nullptr || table->GetTable() == nullptr)
    return 0;
  return std::max(table->GetNumLevels(), 0);
}

// Walks a polygon from its top vertex in one direction (+1 forwards, -1
// backwards) down to the first vertex on the bottom row, starting at the last
// vertex on the top row; stores at most `capacity` vertices and returns how many.
int WalkChain(const FXPVERTEX* p, int count, int top, int32_t minY, int32_t maxY, int direction,
              const FXPVERTEX** chain, int capacity);

} // namespace g3dlimits
