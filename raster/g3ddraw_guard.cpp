// Polygons whose corners lie too far out for the direct path's 16.16 edges
// (a large triangle just in front of the near plane): clipped in doubles to a
// band around the viewport, then drawn band by band between their left and
// right edges, so that no seam crosses what is seen.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "graphics/image.h"
#include "raster/fixedpoint.h"
#include "raster/g3ddraw.h"
#include "raster/polygonchain.h"
#include "raster/saferange.h"

using namespace rasterinternal;

namespace {

// Room for one polygon in each buffer. A clip side adds at most one corner to a convex polygon, so
// a triangle leaves the four passes with at most seven.
constexpr int MAX_VERTICES = 16;

G3DSCREENVERTEX Between(const G3DSCREENVERTEX& a, const G3DSCREENVERTEX& b, double t) {
  return G3DSCREENVERTEX{a.x + (b.x - a.x) * t,
                         a.y + (b.y - a.y) * t,
                         a.u + (b.u - a.u) * t,
                         a.v + (b.v - a.v) * t,
                         a.shade + (b.shade - a.shade) * t,
                         a.haze + (b.haze - a.haze) * t};
}

// One Sutherland-Hodgman pass against x (axis 0) or y (axis 1) = limit,
// keeping the side where sign * (value - limit) >= 0.
int ClipSide(const G3DSCREENVERTEX* in, int count, G3DSCREENVERTEX* out, int axis, double limit,
             double sign) {
  auto value = [axis](const G3DSCREENVERTEX& p) { return axis == 0 ? p.x : p.y; };
  int n = 0;
  // One edge can add two corners, its start and a crossing, so the loop goes on only while both
  // still fit.
  for (int i = 0; i < count && n + 2 <= MAX_VERTICES; ++i) {
    const G3DSCREENVERTEX& a = in[i];
    const G3DSCREENVERTEX& b = in[(i + 1) % count];
    const double da = sign * (value(a) - limit), db = sign * (value(b) - limit);
    if (da >= 0)
      out[n++] = a;
    // The ends lie on different sides, so da - db can't be zero and t stays within 0 to 1. With
    // limit -100 and sign 1, an edge from y = -300 to y = 100 has da = -200 and db = 200, so t =
    // 0.5 and the new corner gets y = -100.
    if ((da >= 0) != (db >= 0))
      out[n++] = Between(a, b, da / (da - db));
  }
  return n;
}

// Needs clipped corners: at the widest bound, 14000, x shifted to 16.16 is 917504000 and still
// fits in 32 bits.
FXPVERTEX ToFixed(const G3DSCREENVERTEX& p) {
  FXPVERTEX f;
  f.x = fxp::Shl16(fxp::Trunc(p.x));
  f.y = fxp::Trunc(p.y);
  f.u = fxp::Trunc(p.u);
  f.v = fxp::Trunc(p.v);
  f.shade = fxp::Trunc(p.shade);
  f.haze = fxp::Trunc(p.haze);
  return f;
}

} // namespace

void G3DDRAW::DrawScreenPolygon(const G3DSCREENVERTEX* polygon, int count, IMAGE* texture, int32_t flatShade,
                                int color, int shadeMode, int faceMode) {
  if (destination == nullptr || destination->GetBuffer() == nullptr || count < 3)
    return;
  DrawGuarded(polygon, count, PrepareFast(texture, flatShade, color, shadeMode, faceMode));
}

void G3DDRAW::DrawGuarded(const G3DSCREENVERTEX* polygon, int count, const FastSetup& setup) {
  const SPANROUTINE routine = setup.routine;
  const uint32_t colorWord = setup.colorWord;
  const bool textured = setup.textured, gouraud = setup.gouraud, hazed = setup.hazed;
  // One NaN or infinite coordinate drops the whole polygon, as the clip's interpolation would
  // spread it to new corners.
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(polygon[i].x) || !std::isfinite(polygon[i].y))
      return;
  const Bounds b = SafeBounds(viewPort);
  G3DSCREENVERTEX work[2][MAX_VERTICES];
  int n = std::min(count, MAX_VERTICES);
  std::copy(polygon, polygon + n, work[0]);
  // Each pass reads one buffer while it writes the other. Their even number leaves the result in
  // work[0].
  n = ClipSide(work[0], n, work[1], 1, b.top, 1.0);
  n = ClipSide(work[1], n, work[0], 0, b.left, 1.0);
  n = ClipSide(work[0], n, work[1], 1, b.bottom, -1.0);
  n = ClipSide(work[1], n, work[0], 0, b.right, -1.0);
  if (n < 3)
    return;

  FXPVERTEX p[MAX_VERTICES];
  int top = 0;
  int32_t minY = 0, maxY = 0;
  bool clip = false;
  for (int i = 0; i < n; ++i) {
    p[i] = ToFixed(work[0][i]);
    const int32_t column = p[i].x >> 16;
    clip = clip || column <= viewPort.left || column > viewPort.right;
    if (i == 0 || p[i].y < minY) {
      minY = p[i].y;
      top = i;
    }
    if (i == 0 || p[i].y > maxY)
      maxY = p[i].y;
  }
  const int32_t rowTop = RowTop(), rowBottom = RowBottom();
  if (minY > rowBottom || maxY < rowTop)
    return;
  SpanState& st = ThreadSpanState();
  const int32_t rowInc = destination->GetRowInc();
  uint8_t* base = RowZero();
  st.rowStep = rowInc;
  auto rowAt = [&](int32_t y) { return base + static_cast<std::ptrdiff_t>(rowInc) * y; };

  // All corners share one row, so there are no chains to walk: the leftmost and rightmost corners
  // bound a single span. The row test above has already put it between rowTop and rowBottom, hence
  // skip 0.
  if (minY == maxY) {
    const FXPVERTEX* left = &p[0];
    const FXPVERTEX* right = &p[0];
    for (int i = 1; i < n; ++i) {
      if (p[i].x < left->x)
        left = &p[i];
      if (p[i].x > right->x)
        right = &p[i];
    }
    SetSectionEdge(true, left, left, 0, textured, gouraud, hazed);
    SetSectionEdge(false, right, right, 0, textured, gouraud, hazed);
    st.row = rowAt(minY);
    routine(colorWord, 1, 0, clip ? 1 : 0);
    return;
  }

  const FXPVERTEX* a[MAX_VERTICES];
  const FXPVERTEX* c[MAX_VERTICES];
  // The two chains run down opposite sides from the top row to the bottom row, and a band lies
  // between one segment of each.
  const int na = WalkChain(p, n, top, minY, maxY, 1, a, MAX_VERTICES);
  const int nc = WalkChain(p, n, top, minY, maxY, -1, c, MAX_VERTICES);
  if (na < 2 || nc < 2)
    return;
  int ia = 0, ic = 0;
  for (int32_t y = minY; y <= rowBottom;) {
    // Moves on to the segment that covers row y, passing several if they end by then. The bound
    // keeps ia + 1 a valid index.
    while (ia + 2 < na && a[ia + 1]->y <= y)
      ++ia;
    while (ic + 2 < nc && c[ic + 1]->y <= y)
      ++ic;
    const int32_t end = std::min(a[ia + 1]->y, c[ic + 1]->y);
    const bool last = end >= maxY;
    // The end row belongs to the next band, except in the last one. With chain corners at rows 10,
    // 20, 30 and 10, 30, the bands take rows 10 to 19 and then 20 to 30.
    int32_t lines = last ? maxY - y + 1 : end - y;
    // A chain that turns back upwards can put end at or above y; stopping here keeps the loop from
    // standing still.
    if (lines <= 0)
      break;
    const int32_t next = y + lines;
    if (y + lines - 1 > rowBottom)
      lines = rowBottom - y + 1;
    // Rows above the viewport still count in lines, so the edges keep their true start: with
    // rowTop 0, y = -5 and 8 lines, skip is 5.
    const int32_t skip = y < rowTop ? rowTop - y : 0;
    if (skip < lines) {
      // Which edge lies left: compare them halfway down the band.
      const FXPVERTEX* a0 = a[ia];
      const FXPVERTEX* a1 = a[ia + 1];
      const FXPVERTEX* c0 = c[ic];
      const FXPVERTEX* c1 = c[ic + 1];
      // The chains may meet at the band's first or last row, where their order can't be told.
      const double ym = y + (lines - 1) * 0.5;
      auto xAt = [ym](const FXPVERTEX* s, const FXPVERTEX* e) {
        const double t = e->y == s->y ? 0.0 : (ym - s->y) / (e->y - s->y);
        return static_cast<double>(s->x) + (static_cast<double>(e->x) - s->x) * t;
      };
      const bool aLeft = xAt(a0, a1) <= xAt(c0, c1);
      // Passes the whole segment's height and the rows already behind y, not the band's own: a
      // segment from row 10 to 30 in a band starting at 20 gives 20 and 10.
      SetSectionEdge(aLeft, a0, a1, a1->y - a0->y, textured, gouraud, hazed, y - a0->y);
      SetSectionEdge(!aLeft, c0, c1, c1->y - c0->y, textured, gouraud, hazed, y - c0->y);
      st.row = rowAt(y);
      routine(colorWord, lines, skip, clip ? 1 : 0);
    }
    if (last)
      break;
    y = next;
  }
}
