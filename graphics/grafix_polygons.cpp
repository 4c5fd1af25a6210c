// GRAFIX polygons: outlines, clipping, edge tables, filling, and the
// rotation of an image block.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "platform/extendedfloat.h"
#include "platform/globals.h"

namespace {

// Beyond these a polygon is refused rather than given gigabytes of work area.
constexpr int MAX_CLIP_POINTS = 1 << 24;
constexpr int64_t MAX_EDGE_LINES = 1 << 20;

int TruncToInt(EXTENDED value) {
  if (!(value > static_cast<EXTENDED>(INT_MIN)))
    return INT_MIN;
  if (!(value < static_cast<EXTENDED>(INT_MAX)))
    return INT_MAX;
  return static_cast<int>(value);
}

int TruncToInt(double value) {
  return TruncToInt(static_cast<EXTENDED>(value));
}

bool InsideSide(const POLYPOINT& p, const RECTANGLE& rect, int side) {
  switch (side) {
  case 0:
    return p.y >= rect.top;
  case 1:
    return p.x >= rect.left;
  case 2:
    return p.y <= rect.bottom;
  default:
    return p.x <= rect.right;
  }
}

} // namespace

void GRAFIX::DrawPolygon(IMAGE* image, POLYGON* polygon) {
  if (polygon == nullptr || polygon->points == nullptr)
    return;
  const int n = polygon->numPoints;
  for (int i = 0; i < n; ++i) {
    const POLYPOINT& a = polygon->points[i];
    const POLYPOINT& b = polygon->points[(i + 1) % n];
    DrawLine(image, a.x, a.y, b.x, b.y);
  }
}

void GRAFIX::FindIntersect(const POLYPOINT& p, const POLYPOINT& q, POLYPOINT& out, const RECTANGLE& rect,
                           int side) {
  using Real = EXTENDED;
  Real t = 0;
  POLYPOINT result = q;
  if (side == 0 || side == 2) {
    result.y = side == 0 ? rect.top : rect.bottom;
    const Real span = static_cast<Real>(p.y) - q.y;
    if (span != 0)
      t = (static_cast<Real>(result.y) - q.y) / span;
    result.x = TruncToInt(q.x + (static_cast<Real>(p.x) - q.x) * t);
  } else if (side == 1 || side == 3) {
    result.x = side == 1 ? rect.left : rect.right;
    const Real span = static_cast<Real>(p.x) - q.x;
    if (span != 0)
      t = (static_cast<Real>(result.x) - q.x) / span;
    result.y = TruncToInt(q.y + (static_cast<Real>(p.y) - q.y) * t);
  } else {
    out = q;
    return;
  }
  result.u = TruncToInt(q.u + (static_cast<Real>(p.u) - q.u) * t);
  result.v = TruncToInt(q.v + (static_cast<Real>(p.v) - q.v) * t);
  out = result;
}

int GRAFIX::ClipPolygon(POLYGON* in, POLYGON* out, const RECTANGLE& rect) {
  if (in == nullptr || out == nullptr)
    return 0;
  int count = in->points != nullptr ? in->numPoints : 0;
  if (count > MAX_CLIP_POINTS) {
    errorHandler.SetError(ERROR_INVALID);
    count = 0;
  }
  const POLYPOINT* from = in->points;
  int target = 0;
  // Top, left, bottom, right: each pass keeps the part on the inner side
  // of one edge, alternating between the two work polygons.
  for (int side = 0; side < 4 && count > 0; ++side) {
    // A pass emits at most two points per point it reads.
    if (!ReserveWorkPoints(target, 2 * count)) {
      errorHandler.SetError(ERROR_MEMORY);
      count = 0;
      break;
    }
    POLYPOINT* to = workPolygons[target]->points;
    int emitted = 0;
    POLYPOINT previous = from[count - 1];
    bool previousIn = InsideSide(previous, rect, side);
    for (int i = 0; i < count; ++i) {
      const POLYPOINT current = from[i];
      const bool currentIn = InsideSide(current, rect, side);
      if (currentIn) {
        if (!previousIn)
          FindIntersect(current, previous, to[emitted++], rect, side);
        to[emitted++] = current;
      } else if (previousIn) {
        FindIntersect(previous, current, to[emitted++], rect, side);
      }
      previous = current;
      previousIn = currentIn;
    }
    from = to;
    count = emitted;
    target ^= 1;
  }
  if (count == 0) {
    out->DestroyPoints();
    return 0;
  }
  if (!out->CreatePoints(count)) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  std::copy(from, from + count, out->points);
  return count;
}

int GRAFIX::CreateEdgeTable(POLYGON* polygon, EDGETABLE* table) {
  if (polygon == nullptr || table == nullptr || polygon->points == nullptr || polygon->numPoints <= 0)
    return 0;
  const POLYPOINT* points = polygon->points;
  const int n = polygon->numPoints;
  int top = 0;
  int bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (points[i].y < points[top].y)
      top = i;
    if (points[i].y > points[bottom].y)
      bottom = i;
  }
  const int64_t lines = static_cast<int64_t>(points[bottom].y) - points[top].y + 1;
  if (lines > MAX_EDGE_LINES) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (!ReserveEdgeLines(static_cast<int>(lines))) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  const int wanted = static_cast<int>(lines);

  // Walks from the top point to the bottom point, one way round, storing one
  // entry per line. Every edge a-b contributes b.y - a.y + 1 entries, each
  // taken after a step, so a horizontal edge gives one entry (its far end).
  auto walk = [&](int direction, POLYPOINT* entries) {
    int count = 0;
    int a = top;
    for (int edges = 0; edges < n && count < wanted; ++edges) {
      const int b = (a + direction + n) % n;
      const POLYPOINT& pa = points[a];
      const POLYPOINT& pb = points[b];
      if (pa.x != pb.x || pa.y != pb.y) {
        const int64_t steps = static_cast<int64_t>(pb.y) - pa.y + 1;
        if (steps > 0) {
          const double dx = (static_cast<double>(pb.x) - pa.x) / steps;
          const double du = (static_cast<double>(pb.u) - pa.u) / steps;
          const double dv = (static_cast<double>(pb.v) - pa.v) / steps;
          double x = pa.x;
          double u = pa.u;
          double v = pa.v;
          for (int64_t k = 0; k < steps && count < wanted; ++k) {
            x += dx;
            u += du;
            v += dv;
            entries[count] = {TruncToInt(x), points[top].y + count, TruncToInt(u), TruncToInt(v)};
            ++count;
          }
        }
      }
      if (b == bottom)
        break;
      a = b;
    }
    return count;
  };
  const int leftCount = walk(-1, edgeBuffers[0]);
  const int rightCount = walk(1, edgeBuffers[1]);

  table->topLine = points[top].y;
  table->numLines = std::min(leftCount, rightCount);
  for (int i = 0; i < table->numLines; ++i) {
    if (edgeBuffers[0][i].x == edgeBuffers[1][i].x)
      continue;
    if (edgeBuffers[0][i].x > edgeBuffers[1][i].x)
      std::swap(edgeBuffers[0], edgeBuffers[1]);
    break;
  }
  table->leftEdges = edgeBuffers[0];
  table->rightEdges = edgeBuffers[1];
  return 1;
}

void GRAFIX::FillPolygon(IMAGE* image, POLYGON* polygon) {
  if (image == nullptr || !image->IsCreated() || polygon == nullptr)
    return;
  const RECTANGLE view = image->GetViewPort();
  POLYGON clipped;
  if (ClipPolygon(polygon, &clipped, view) < 3)
    return;
  EDGETABLE table;
  if (!CreateEdgeTable(&clipped, &table))
    return;
  const uint8_t colour = static_cast<uint8_t>(fillColor);
  uint8_t* row = image->SetOffset(0, table.topLine);
  for (int i = 0; i < table.numLines; ++i) {
    // The clipped corners lie in the viewport and so do the edges between
    // them; the limits only keep a crossed (non-convex) line from running.
    const int left = std::max(table.leftEdges[i].x, view.left);
    const int right = std::min(table.rightEdges[i].x, view.right);
    if (left <= right)
      std::memset(row + left, colour, static_cast<size_t>(right - left + 1));
    if (i + 1 < table.numLines)
      row = image->GetNextRow(1);
  }
}

void GRAFIX::RotateImage(IMAGE* src, int sx, int sy, int w, int h, int px, int py, float angle, IMAGE* dst,
                         int dx, int dy) {
  if (src == nullptr || dst == nullptr || w == 0 || h == 0 || ScaleIsZero())
    return;
  if (!src->IsCreated() || !dst->IsCreated())
    return;
  if (src->GetBytesPerPixel() != 1 || dst->GetBytesPerPixel() != 1)
    return;
  const RECTANGLE whole{0, 0, src->GetWidth() - 1, src->GetHeight() - 1};
  if (!ClipRect(whole, sx, sy, w, h))
    return;

  const double radians = angle * 6.281 / 360.0;
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  const double kx = static_cast<double>(xScaleNum) / xScaleDen;
  const double ky = static_cast<double>(yScaleNum) / yScaleDen;

  // Where the block's corners land: a source point (a, b) goes to
  // (X c - Y s + dx, X s + Y c + dy) with X = (a - px) kx, Y = (b - py) ky.
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  const double cornerA[4] = {double(sx), double(sx), double(sx) + w, double(sx) + w};
  const double cornerB[4] = {double(sy), double(sy) + h, double(sy) + h, double(sy)};
  for (int i = 0; i < 4; ++i) {
    const double X = (cornerA[i] - px) * kx;
    const double Y = (cornerB[i] - py) * ky;
    const double x = X * c - Y * s + dx;
    const double y = X * s + Y * c + dy;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const RECTANGLE view = dst->GetViewPort();
  const int firstRow = std::max(view.top, TruncToInt(std::floor(minY)));
  const int lastRow = std::min(view.bottom, TruncToInt(std::ceil(maxY)));
  const int firstColumn = std::max(view.left, TruncToInt(std::floor(minX)));
  const int lastColumn = std::min(view.right, TruncToInt(std::ceil(maxX)));
  if (firstRow > lastRow || firstColumn > lastColumn)
    return;

  // Each destination pixel takes the source pixel under its centre, found by
  // turning the centre back; pixels whose centre falls outside the block are
  // left alone. Along a row the source position moves by a constant step.
  const double stepA = c / kx;
  const double stepB = -s / ky;
  const uint8_t* source = src->GetBuffer();
  const int64_t sourceRowBytes = src->GetBytesPerRow();
  const bool topDown = src->GetDirection() == IMAGE_TOP_DOWN;
  const int sourceHeight = src->GetHeight();
  const double endA = static_cast<double>(sx) + w;
  const double endB = static_cast<double>(sy) + h;
  for (int y = firstRow; y <= lastRow; ++y) {
    const double ry = y + 0.5 - dy;
    // Source position at column 0 of this row.
    const double rx0 = 0.5 - dx;
    const double a0 = (rx0 * c + ry * s) / kx + px;
    const double b0 = (-rx0 * s + ry * c) / ky + py;
    // Narrow the columns to where both source coordinates can be inside,
    // with a pixel to spare on each side for rounding.
    double from = firstColumn;
    double to = lastColumn;
    auto narrow = [&](double start, double step, double low, double high) {
      if (step == 0) {
        if (start < low || start >= high)
          to = from - 1;
        return;
      }
      double e1 = (low - start) / step;
      double e2 = (high - start) / step;
      if (e1 > e2)
        std::swap(e1, e2);
      from = std::max(from, std::floor(e1) - 1);
      to = std::min(to, std::ceil(e2) + 1);
    };
    narrow(a0, stepA, sx, endA);
    narrow(b0, stepB, sy, endB);
    if (from > to)
      continue;
    uint8_t* row = dst->SetOffset(0, y);
    for (int x = static_cast<int>(from); x <= static_cast<int>(to); ++x) {
      const double a = std::floor(a0 + x * stepA);
      const double b = std::floor(b0 + x * stepB);
      if (a < sx || a >= endA || b < sy || b >= endB)
        continue;
      const int column = static_cast<int>(a);
      const int line = static_cast<int>(b);
      const int64_t memoryRow = topDown ? line : sourceHeight - 1 - line;
      row[x] = source[memoryRow * sourceRowBytes + column];
    }
  }
}
