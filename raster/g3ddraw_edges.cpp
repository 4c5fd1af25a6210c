// The edge-table path's preparation: plane gradients of a triangle and the
// left and right edge tables of a polygon clipped to the viewport.
#include <algorithm>

#include "raster/clipsides.h"
#include "raster/edgescratch.h"
#include "raster/fixedpoint.h"
#include "raster/g3ddraw.h"
#include "raster/polygonchain.h"

using namespace edgescratch;

void G3DDRAW::CreateFXPGradient(FXPGRADIENT* gradient, const FXPVERTEX* v0, const FXPVERTEX* v1,
                                const FXPVERTEX* v2, int shadeMode, int faceMode) {
  // No value is interpolated in this pair of modes, so neither the gradient nor the span state is
  // touched.
  if (shadeMode == G3D_SHADE_NONE && faceMode == G3D_FACE_WIREFRAME)
    return;
  const float x0 = static_cast<float>(v0->x >> 16), y0 = static_cast<float>(v0->y);
  const float x1 = static_cast<float>(v1->x >> 16), y1 = static_cast<float>(v1->y);
  const float x2 = static_cast<float>(v2->x >> 16), y2 = static_cast<float>(v2->y);
  // Twice the signed area, in whole columns and rows. Corners (0, 0), (8, 0), (0, 8) give d = -64;
  // a shade of 524288 (8.0) at the second corner alone then gives dSdx = 524288 * -8 / -64 =
  // 65536, or 1.0 a column.
  const float d = (x1 - x2) * (y0 - y2) - (x0 - x2) * (y1 - y2);
  // Corners in line, or brought into line by dropping the column fractions, define no plane; zero
  // gradients avoid the division.
  if (d == 0.0f) {
    *gradient = FXPGRADIENT{};
  } else {
    const float r = 1.0f / d;
    auto dx = [&](int32_t a0, int32_t a1, int32_t a2) {
      const float f0 = static_cast<float>(a0), f1 = static_cast<float>(a1), f2 = static_cast<float>(a2);
      return fxp::Trunc(((f1 - f2) * (y0 - y2) - (f0 - f2) * (y1 - y2)) * r);
    };
    auto dy = [&](int32_t a0, int32_t a1, int32_t a2) {
      const float f0 = static_cast<float>(a0), f1 = static_cast<float>(a1), f2 = static_cast<float>(a2);
      return fxp::Trunc(((f1 - f2) * (x0 - x2) - (f0 - f2) * (x1 - x2)) * -r);
    };
    if (shadeMode == G3D_SHADE_GOURAUD) {
      gradient->dSdx = dx(v0->shade, v1->shade, v2->shade);
      gradient->dSdy = dy(v0->shade, v1->shade, v2->shade);
    }
    if (faceMode == G3D_FACE_TEXTURED) {
      gradient->dUdx = dx(v0->u, v1->u, v2->u);
      gradient->dUdy = dy(v0->u, v1->u, v2->u);
      gradient->dVdx = dx(v0->v, v1->v, v2->v);
      gradient->dVdy = dy(v0->v, v1->v, v2->v);
    }
  }
  // Set for the zero gradient too, so the span state does not keep the previous triangle's steps.
  ThreadSpanState().SetGradients(*gradient);
}

namespace {

struct Extent {
  int32_t minX, maxX, minY, maxY;
  int top; // first vertex on the smallest row
};

Extent Measure(const FXPVERTEX* p, int count) {
  Extent e{p[0].x, p[0].x, p[0].y, p[0].y, 0};
  for (int i = 1; i < count; ++i) {
    e.minX = std::min(e.minX, p[i].x);
    e.maxX = std::max(e.maxX, p[i].x);
    if (p[i].y < e.minY) {
      e.minY = p[i].y;
      e.top = i;
    }
    e.maxY = std::max(e.maxY, p[i].y);
  }
  return e;
}

} // namespace

// Returns 1 with edgeTable filled, or 0 when no table is made. The table points into the static
// edge buffers, so it must be used before the next call overwrites them.
int G3DDRAW::CreateFXPEdgeTable(const FXPVERTEX* polygon, int count, int shadeMode, int faceMode) {
  if (count < 3)
    return 0;
  // One entry per line: a taller rectangle is cut to the lines the buffers hold.
  clipRect.bottom = std::min(clipRect.bottom, clipRect.top + G3DDRAW_EDGE_LINES - 1);
  Extent e = Measure(polygon, count);
  const int32_t minColumn = e.minX >> 16, maxColumn = e.maxX >> 16;
  if (maxColumn < clipRect.left || minColumn > clipRect.right || e.maxY < clipRect.top ||
      e.minY > clipRect.bottom)
    return 0;
  int code = 0;
  if (e.minY < clipRect.top)
    code |= SIDE_TOP;
  if (minColumn < clipRect.left)
    code |= SIDE_LEFT;
  if (e.maxY > clipRect.bottom)
    code |= SIDE_BOTTOM;
  if (maxColumn > clipRect.right)
    code |= SIDE_RIGHT;
  count = ClipFXPPolygon(polygon, count, code, shadeMode, faceMode);
  if (count < 3)
    return 0;
  const FXPVERTEX* p = clipResult;
  // Clipping moves and renumbers corners, so the old top index and row range no longer fit.
  if (code != 0)
    e = Measure(p, count);
  if (e.minY == e.maxY)
    return 0;
  edgeTable.topLine = e.minY;
  // Both end rows count: rows 10 to 14 make 5 lines.
  edgeTable.numLines = e.maxY - e.minY + 1;

  // Both chains start at the top corner and go round the polygon in opposite directions, one for
  // each side.
  const int forward =
      rasterinternal::WalkChain(p, count, e.top, e.minY, e.maxY, 1, forwardChain, G3DDRAW_CLIP_VERTICES);
  const int backward =
      rasterinternal::WalkChain(p, count, e.top, e.minY, e.maxY, -1, backwardChain, G3DDRAW_CLIP_VERTICES);
  const EDGEBUILDER build = functionTable[shadeMode][faceMode][0].edge;
  auto fill = [&](const FXPVERTEX* const* chain, int n, FXPEDGE* edge) {
    // Each segment goes on where the builder left off; the chain's last one is flagged, with three
    // corners the segment at i = 1.
    for (int i = 0; i + 1 < n; ++i)
      edge = build(chain[i], chain[i + 1], edge, i + 2 == n ? 1 : 0);
  };
  fill(forwardChain, forward, leftEdgeBuffer);
  fill(backwardChain, backward, rightEdgeBuffer);

  edgeTable.leftEdges = leftEdgeBuffer;
  edgeTable.rightEdges = rightEdgeBuffer;
  // Which chain is the left one depends on the winding, so the first line where their x differ
  // decides; lines near a shared top corner may be equal. Only the pointers are swapped, not the
  // entries.
  for (int32_t i = 0; i < edgeTable.numLines; ++i) {
    if (leftEdgeBuffer[i].x != rightEdgeBuffer[i].x) {
      if (leftEdgeBuffer[i].x > rightEdgeBuffer[i].x)
        std::swap(edgeTable.leftEdges, edgeTable.rightEdges);
      break;
    }
  }
  return 1;
}
