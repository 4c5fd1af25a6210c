// GRAFIX rectangles, spans and ellipses into images.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "graphics/ellipsewalk.h"
#include "graphics/grafix.h"
#include "graphics/image.h"

namespace {

bool FitsInt(int64_t value) {
  return value >= INT_MIN && value <= INT_MAX;
}

int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

void GRAFIX::DrawRect(IMAGE* image, int x1, int y1, int x2, int y2) {
  DrawLine(image, x1, y2, x2, y2);
  DrawLine(image, x1, y1, x2, y1);
  DrawLine(image, x1, y1, x1, y2);
  DrawLine(image, x2, y1, x2, y2);
}

void GRAFIX::FillRect(IMAGE* image, int x1, int y1, int x2, int y2) {
  if (image == nullptr || !image->IsCreated())
    return;
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // The corners may come in any order: the rectangle between them is filled.
  if (x2 < x1)
    std::swap(x1, x2);
  const RECTANGLE view = image->GetViewPort();
  const int left = std::max(x1, view.left);
  const int right = std::min(x2, view.right);
  const int top = std::max(y1, view.top);
  const int bottom = std::min(y2, view.bottom);
  // A rectangle wholly outside the viewport ends up with crossed edges: x 50 to 60 against a right
  // edge of 39 gives left 50, right 39.
  if (left > right || top > bottom)
    return;
  // The pixel count serves as the byte count, which fits images of one byte per pixel.
  const size_t rowBytes = static_cast<size_t>(right - left + 1);
  const uint8_t colour = static_cast<uint8_t>(fillColor);
  uint8_t* row = image->SetOffset(left, top);
  for (int y = top; y <= bottom; ++y) {
    std::memset(row, colour, rowBytes);
    // GetNextRow moves the position stored in the image, so it is called only while another row
    // remains; after the last row it would step beyond the filled area and perhaps the buffer.
    if (y < bottom)
      row = image->GetNextRow(1);
  }
}

void GRAFIX::DrawHorizLine(IMAGE* image, int x1, int x2, int y) {
  if (image == nullptr || !image->IsCreated())
    return;
  const RECTANGLE view = image->GetViewPort();
  if (x1 > x2)
    std::swap(x1, x2);
  if (x1 > view.right || x2 < view.left)
    return;
  // A span above the viewport is left out like one below it, not moved
  // onto the top row.
  if (y < view.top || y > view.bottom)
    return;
  x1 = std::max(x1, view.left);
  x2 = std::min(x2, view.right);
  if (x2 < x1)
    return;
  // The span is written in fillColor, not penColor, which lets FillEllipse build its shape from
  // these calls.
  std::memset(image->SetOffset(x1, y), static_cast<uint8_t>(fillColor), static_cast<size_t>(x2 - x1 + 1));
}

void GRAFIX::DrawEllipse(IMAGE* image, int cx, int cy, int rx, int ry) {
  if (image == nullptr || !image->IsCreated())
    return;
  auto plot = [this, image](int64_t x, int64_t y) {
    // A centre near the int limits can push a point out of range; it is dropped, since a plain
    // cast could wrap it back onto the image.
    if (FitsInt(x) && FitsInt(y))
      DrawPixel(image, static_cast<int>(x), static_cast<int>(y));
  };
  WalkEllipse(rx, ry, [&](int64_t x, int64_t y) {
    const int64_t px = static_cast<int64_t>(cx) + x;
    const int64_t py = static_cast<int64_t>(cy) - y;
    // This mirrors px about the centre: with cx = 10 and x = 3, px is 13 and mx is 20 - 13 = 7.
    // Each walked point so yields four pixels, some of them equal on the axes.
    const int64_t mx = 2 * static_cast<int64_t>(cx) - px;
    const int64_t my = 2 * static_cast<int64_t>(cy) - py;
    plot(px, py);
    plot(px, my);
    plot(mx, py);
    plot(mx, my);
  });
}

void GRAFIX::FillEllipse(IMAGE* image, int cx, int cy, int rx, int ry) {
  if (image == nullptr || !image->IsCreated())
    return;
  auto span = [this, image](int64_t x1, int64_t x2, int64_t y) {
    // The ends of a span may be clamped because DrawHorizLine cuts them to the viewport anyway;
    // clamping y would move the span to a different row, so such a row is left out.
    if (FitsInt(y))
      DrawHorizLine(image, ClampToInt(x1), ClampToInt(x2), static_cast<int>(y));
  };
  WalkEllipse(rx, ry, [&](int64_t x, int64_t y) {
    const int64_t px = static_cast<int64_t>(cx) + x;
    const int64_t py = static_cast<int64_t>(cy) - y;
    const int64_t mx = 2 * static_cast<int64_t>(cx) - px;
    span(mx, px, py);
    span(mx, px, 2 * static_cast<int64_t>(cy) - py);
  });
}
