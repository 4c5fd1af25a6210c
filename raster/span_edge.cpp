// The edge-table family: builders that write one FXPEDGE per scan line along
// one polygon edge, fillers that draw the spans between two edge tables with
// the triangle's constant gradients, and the span state's setters.
#include <algorithm>
#include <cstring>

#include "raster/fixedpoint.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"

void SpanState::SetEdgeTables(const FXPEDGE* left, const FXPEDGE* right) {
  leftEdge = left;
  rightEdge = right;
}

void SpanState::SetRowPointer(uint8_t* rowPointer, int32_t step) {
  edgeRow = rowPointer;
  edgeRowStep = step;
}

void SpanState::SetGradients(const FXPGRADIENT& gradient) {
  dUdx = gradient.dUdx;
  dUdy = gradient.dUdy;
  dVdx = gradient.dVdx;
  dVdy = gradient.dVdy;
  dSdx = gradient.dSdx;
  dSdy = gradient.dSdy;
}

void SpanState::SetSpanShadeTable(const uint8_t* table, int32_t levels) {
  edgeShadeTable = table;
  edgeShadeLevels = levels;
}

void SpanState::SetSpanTexture(const uint8_t* texels) {
  edgeTexture = texels;
}

namespace {

// 16.16 x per line along an edge: the truncated quotient of the x difference
// by the edge's rows.
inline int32_t EdgeStepX(const FXPVERTEX* start, const FXPVERTEX* end) {
  return fxp::Div(static_cast<int64_t>(end->x) - start->x, end->y - start->y);
}

// A plane gradient followed along an edge: the change per line of a value
// whose per-pixel and per-line gradients are dx and dy.
inline int32_t PlaneStep(int32_t stepX, int32_t dx, int32_t dy) {
  return fxp::Add(static_cast<int32_t>((static_cast<int64_t>(stepX) * dx) >> 16), dy);
}

inline int32_t EntryCount(const FXPVERTEX* start, const FXPVERTEX* end, int32_t extra) {
  return std::max(end->y - start->y + extra, 0);
}

} // namespace

FXPEDGE* EdgeFlat(const FXPVERTEX* start, const FXPVERTEX* end, FXPEDGE* edge, int32_t extra) {
  const int32_t stepX = EdgeStepX(start, end);
  const int32_t count = EntryCount(start, end, extra);
  int32_t x = start->x;
  for (int32_t i = 0; i < count; ++i, ++edge) {
    edge->x = x;
    x = fxp::Add(x, stepX);
  }
  return edge;
}

FXPEDGE* EdgeGouraud(const FXPVERTEX* start, const FXPVERTEX* end, FXPEDGE* edge, int32_t extra) {
  const int32_t stepX = EdgeStepX(start, end);
  const int32_t stepS = PlaneStep(stepX, ThreadSpanState().dSdx, ThreadSpanState().dSdy);
  const int32_t count = EntryCount(start, end, extra);
  int32_t x = start->x, s = start->shade;
  for (int32_t i = 0; i < count; ++i, ++edge) {
    edge->x = x;
    edge->shade = s;
    x = fxp::Add(x, stepX);
    s = fxp::Add(s, stepS);
  }
  return edge;
}

FXPEDGE* EdgeTexture(const FXPVERTEX* start, const FXPVERTEX* end, FXPEDGE* edge, int32_t extra) {
  const int32_t stepX = EdgeStepX(start, end);
  const int32_t stepU = PlaneStep(stepX, ThreadSpanState().dUdx, ThreadSpanState().dUdy);
  const int32_t stepV = PlaneStep(stepX, ThreadSpanState().dVdx, ThreadSpanState().dVdy);
  const int32_t count = EntryCount(start, end, extra);
  int32_t x = start->x, u = start->u, v = start->v;
  for (int32_t i = 0; i < count; ++i, ++edge) {
    edge->x = x;
    edge->u = u;
    edge->v = v;
    x = fxp::Add(x, stepX);
    u = fxp::Add(u, stepU);
    v = fxp::Add(v, stepV);
  }
  return edge;
}

namespace {

// Walks the two edge tables line by line; `span` draws one line's pixels from
// (row + xl, width, left entry).
template <typename DrawSpan> void FillLines(int32_t lines, DrawSpan span) {
  SpanState& st = ThreadSpanState();
  const FXPEDGE* left = st.leftEdge;
  const FXPEDGE* right = st.rightEdge;
  uint8_t* row = st.edgeRow;
  for (int32_t n = 0; n < lines; ++n, ++left, ++right) {
    const int32_t xl = left->x >> 16;
    const int32_t width = (right->x >> 16) - xl + 1;
    if (width > 0)
      span(row + xl, width, *left);
    row += st.edgeRowStep;
  }
  st.leftEdge = left;
  st.rightEdge = right;
  st.edgeRow = row;
}

} // namespace

void FillFlat(int32_t color, int32_t lines) {
  const uint8_t c = static_cast<uint8_t>(color);
  FillLines(lines, [c](uint8_t* dst, int32_t width, const FXPEDGE&) {
    std::memset(dst, c, static_cast<size_t>(width));
  });
}

void FillGouraud(int32_t color, int32_t lines) {
  const uint8_t* column = ThreadSpanState().edgeShadeTable + static_cast<uint8_t>(color);
  const int32_t dSdx = ThreadSpanState().dSdx;
  const int32_t lastLevel = ThreadSpanState().edgeShadeLevels - 1;
  FillLines(lines, [=](uint8_t* dst, int32_t width, const FXPEDGE& left) {
    int32_t s = left.shade;
    const int64_t last = static_cast<int64_t>(s) + static_cast<int64_t>(dSdx) * (width - 1);
    const bool inside = s >= 0 && last >= 0 && (s >> 16) <= lastLevel && (last >> 16) <= lastLevel;
    if (inside) {
      for (int32_t i = 0; i < width; ++i, s = fxp::Add(s, dSdx))
        dst[i] = column[(s >> 16) * 256];
    } else {
      int64_t w = s; // may leave the 32-bit range on a stray gradient
      for (int32_t i = 0; i < width; ++i, w += dSdx) {
        const int64_t level = std::clamp<int64_t>(w >> 16, 0, lastLevel);
        dst[i] = column[level * 256];
      }
    }
  });
}

void FillTexture(int32_t /*color*/, int32_t lines) {
  const uint8_t* texture = ThreadSpanState().edgeTexture;
  const uint32_t dUdx = static_cast<uint32_t>(ThreadSpanState().dUdx);
  const uint32_t dVdx = static_cast<uint32_t>(ThreadSpanState().dVdx);
  FillLines(lines, [=](uint8_t* dst, int32_t width, const FXPEDGE& left) {
    uint32_t u = static_cast<uint32_t>(left.u), v = static_cast<uint32_t>(left.v);
    for (int32_t i = 0; i < width; ++i, u += dUdx, v += dVdx)
      dst[i] = texture[((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu)];
  });
}
