// Polygon clipping: the near plane in camera space, the viewport sides in
// screen space for the edge-table path.
#include <cstdint>

#include "raster/clipsides.h"
#include "raster/edgescratch.h"
#include "raster/fixedpoint.h"
#include "raster/g3ddraw.h"

using namespace edgescratch;

namespace {

// b + ((a - b) * t >> 16), t a 16.16 fraction, in 64 bits throughout.
inline int32_t Lerp16(int32_t a, int32_t b, int64_t t) {
  // The shift rounds down, also below zero: a = 0, b = 3, t = 32768 gives -98304 >> 16 = -2, so
  // the result is 1.
  return static_cast<int32_t>(b + (((static_cast<int64_t>(a) - b) * t) >> 16));
}

} // namespace

// The two depths must differ, as t divides by their difference; ZClip ensures it by passing a
// corner in front as a and one nearer than the plane as b.
void G3DDRAW::ZIntersect(const FLPVERTEX* a, const FLPVERTEX* b, FLPVERTEX* out, int shadeMode,
                         int faceMode) const {
  // t is 0 at b and 1 at a: a near plane at 10 with a->z = 30 and b->z = 5 gives 5 / 25 = 0.2.
  const float t = (nearClipZ - b->z) / (a->z - b->z);
  out->x = (a->x - b->x) * t + b->x;
  out->y = (a->y - b->y) * t + b->y;
  // Assigned rather than interpolated, so that rounding cannot leave the new corner slightly off
  // the plane.
  out->z = nearClipZ;
  if (shadeMode == G3D_SHADE_GOURAUD)
    out->shade = (a->shade - b->shade) * t + b->shade;
  if (faceMode == G3D_FACE_TEXTURED) {
    out->u = (a->u - b->u) * t + b->u;
    out->v = (a->v - b->v) * t + b->v;
  }
  out->haze = (a->haze - b->haze) * t + b->haze;
}

// One corner nearer than the plane gives way to two cuts, which makes a quadrilateral; two such
// corners leave a triangle. So out needs room for four corners, which follow the outline in the
// triangle's own order.
int G3DDRAW::ZClip(const FLPVERTEX* p0, const FLPVERTEX* p1, const FLPVERTEX* p2, FLPVERTEX* out,
                   int clipCode, int shadeMode, int faceMode) const {
  // Cleared first, as ZIntersect leaves shade, u and v unwritten in modes that do not use them.
  auto cut = [&](const FLPVERTEX* a, const FLPVERTEX* b, FLPVERTEX* o) {
    *o = FLPVERTEX{};
    ZIntersect(a, b, o, shadeMode, faceMode);
  };
  switch (clipCode) {
  case 1:
    cut(p1, p0, &out[0]);
    out[1] = *p1;
    out[2] = *p2;
    cut(p2, p0, &out[3]);
    return 4;
  case 2:
    out[0] = *p0;
    cut(p0, p1, &out[1]);
    cut(p2, p1, &out[2]);
    out[3] = *p2;
    return 4;
  case 3:
    cut(p2, p1, &out[0]);
    out[1] = *p2;
    cut(p2, p0, &out[2]);
    return 3;
  case 4:
    out[0] = *p0;
    out[1] = *p1;
    cut(p1, p2, &out[2]);
    cut(p0, p2, &out[3]);
    return 4;
  case 5:
    cut(p1, p0, &out[0]);
    out[1] = *p1;
    cut(p1, p2, &out[2]);
    return 3;
  case 6:
    out[0] = *p0;
    cut(p0, p1, &out[1]);
    cut(p0, p2, &out[2]);
    return 3;
  default: // wholly in front (0) or wholly behind (7): nothing to cut
    out[0] = *p0;
    out[1] = *p1;
    out[2] = *p2;
    return 3;
  }
}

void G3DDRAW::XYIntersect(const FXPVERTEX* a, const FXPVERTEX* b, FXPVERTEX* out, int side, int shadeMode,
                          int faceMode) const {
  // 64-bit intermediates: the same results wherever 32 bits sufficed, and no
  // overflow for vertices far outside the rectangle.
  int64_t t;
  if (side == SIDE_TOP || side == SIDE_BOTTOM) {
    const int32_t r = side == SIDE_TOP ? clipRect.top : clipRect.bottom;
    // t runs from 0 at b, outside, to 65536 at a, inside: r = 0, a->y = 30 and b->y = -10 give 10
    // * 65536 / 40 = 16384, a quarter of the way.
    t = ((static_cast<int64_t>(r) - b->y) * 65536) / (static_cast<int64_t>(a->y) - b->y);
    out->x = Lerp16(a->x, b->x, t);
    out->y = r;
  } else {
    const int64_t x = static_cast<int64_t>(side == SIDE_LEFT ? clipRect.left : clipRect.right) * 65536;
    t = ((x - b->x) * 65536) / (static_cast<int64_t>(a->x) - b->x);
    out->x = static_cast<int32_t>(x);
    out->y = Lerp16(a->y, b->y, t);
  }
  if (shadeMode == G3D_SHADE_GOURAUD)
    out->shade = Lerp16(a->shade, b->shade, t);
  if (faceMode == G3D_FACE_TEXTURED) {
    out->u = Lerp16(a->u, b->u, t);
    out->v = Lerp16(a->v, b->v, t);
  }
}

// Cuts against the flagged sides in turn, each pass reading what the one before wrote, so each has
// its own buffer. The result is left in clipResult, which points at the caller's own array when
// clipCode is 0; that array must then outlive its use.
int G3DDRAW::ClipFXPPolygon(const FXPVERTEX* polygon, int count, int clipCode, int shadeMode, int faceMode) {
  clipResult = polygon;
  if (clipCode == 0)
    return count;
  const int64_t left = static_cast<int64_t>(clipRect.left) * 65536;
  const int64_t right = static_cast<int64_t>(clipRect.right) * 65536;
  static constexpr int sides[4] = {SIDE_TOP, SIDE_LEFT, SIDE_BOTTOM, SIDE_RIGHT};
  const FXPVERTEX* in = polygon;
  for (int pass = 0; pass < 4; ++pass) {
    const int side = sides[pass];
    if ((clipCode & side) == 0)
      continue;
    auto inside = [&](const FXPVERTEX& p) {
      switch (side) {
      case SIDE_TOP:
        return p.y >= clipRect.top;
      case SIDE_LEFT:
        return p.x >= left;
      case SIDE_BOTTOM:
        return p.y <= clipRect.bottom;
      default:
        return p.x <= right;
      }
    };
    FXPVERTEX* out = clipBuffers[pass];
    int n = 0;
    const FXPVERTEX* previous = &in[count - 1];
    for (int i = 0; i < count && n < G3DDRAW_CLIP_VERTICES; ++i) {
      const FXPVERTEX* current = &in[i];
      const bool pin = inside(*previous), cin = inside(*current);
      if (pin && cin) {
        out[n++] = *current;
      } else if (pin) {
        // The copy fills the fields XYIntersect does not write. Passing the inside corner first in
        // both branches cuts an edge at the same point whichever way it is walked.
        out[n] = *current;
        XYIntersect(previous, current, &out[n++], side, shadeMode, faceMode);
      } else if (cin) {
        out[n] = *current;
        XYIntersect(current, previous, &out[n++], side, shadeMode, faceMode);
        if (n < G3DDRAW_CLIP_VERTICES)
          out[n++] = *current;
      }
      previous = current;
    }
    count = n;
    in = out;
    if (count < 3) {
      clipResult = in;
      return count;
    }
  }
  clipResult = in;
  return count;
}
