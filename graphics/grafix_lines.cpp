// GRAFIX pixels and lines into images, and the outcode line clipper.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/grafix.h"
#include "graphics/image.h"

namespace {

// Draws single pixels and straight lines into an image, limited to its viewport. A line is first
// shortened by ClipLine, which asks GetCode where each endpoint lies, and DrawLine then steps
// through the surviving part with integer error terms. Both write the low byte of penColor through
// the row position kept by the image, so rows must be visited in order.
bool Inside(const RECTANGLE& rect, int x, int y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// Every clip step puts one endpoint exactly on a side, so a handful of steps
// settles any line; the bound only guards against rounding ping-pong.
constexpr int MAX_CLIP_STEPS = 16;

} // namespace

void GRAFIX::DrawPixel(IMAGE* image, int x, int y) {
  if (image == nullptr || !image->IsCreated())
    return;
  if (!Inside(image->GetViewPort(), x, y))
    return;
  *image->SetOffset(x, y) = static_cast<uint8_t>(penColor);
}

int GRAFIX::GetCode(const RECTANGLE& rect, int x, int y) {
  int code = 0;
  if (y < rect.top)
    code = 8;
  else if (y > rect.bottom)
    code = 4;
  if (x < rect.left)
    code |= 1;
  else if (x > rect.right)
    code |= 2;
  return code;
}

int GRAFIX::ClipLine(const RECTANGLE& rect, int& x1, int& y1, int& x2, int& y2) {
  for (int steps = 0;; ++steps) {
    const int c1 = GetCode(rect, x1, y1);
    const int c2 = GetCode(rect, x2, y2);
    if (c1 == 0 && c2 == 0)
      return 1;
    // A shared bit puts both ends beyond the same side, so nothing is visible. Past this test the
    // ends differ on the chosen side, which keeps the divisors below from being zero.
    if ((c1 & c2) != 0 || steps == MAX_CLIP_STEPS)
      return 0;
    // With rect 0..9 both ways, (-5,0)-(5,10) first becomes (0,5)-(5,10), then (0,5)-(4,9).
    const int code = c1 != 0 ? c1 : c2;
    // Products in 128 bits: the quotient always lies between the endpoints,
    // but the product of two coordinate differences need not fit 64 bits.
    using Wide = __int128;
    const Wide ax = x1, ay = y1, bx = x2, by = y2;
    Wide x = 0;
    Wide y = 0;
    if (code & 8) {
      y = rect.top;
      x = (y - ay) * (bx - ax) / (by - ay) + ax;
    } else if (code & 4) {
      y = rect.bottom;
      x = (y - ay) * (bx - ax) / (by - ay) + ax;
    } else if (code & 2) {
      x = rect.right;
      y = (x - ax) * (by - ay) / (bx - ax) + ay;
    } else {
      x = rect.left;
      y = (by - ay) * (x - ax) / (bx - ax) + ay;
    }
    if (code == c1) {
      x1 = static_cast<int>(x);
      y1 = static_cast<int>(y);
    } else {
      x2 = static_cast<int>(x);
      y2 = static_cast<int>(y);
    }
  }
}

void GRAFIX::DrawLine(IMAGE* image, int x1, int y1, int x2, int y2) {
  if (image == nullptr || !image->IsCreated())
    return;
  if (!ClipLine(image->GetViewPort(), x1, y1, x2, y2))
    return;
  // GetNextRow(1) is the only row movement below, so the line must run from its smaller y to its
  // larger.
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int step = x2 < x1 ? -1 : 1;
  const unsigned dx = static_cast<unsigned>(std::abs(x2 - x1));
  const unsigned dy = static_cast<unsigned>(y2 - y1);
  const unsigned count = std::max(dx, dy) + 1;
  const uint8_t colour = static_cast<uint8_t>(penColor);
  uint8_t* row = image->SetOffset(0, y1);
  if (dy == 0) {
    std::memset(row + std::min(x1, x2), colour, count);
    return;
  }
  unsigned error = 0;
  int x = x1;
  // Mostly horizontal: one pixel per column. For dx 5, dy 2 the row offsets are 0,0,0,1,1,2.
  if (dy < dx) {
    for (unsigned n = 0; n < count; ++n) {
      row[x] = colour;
      error += dy;
      if (error >= dx) {
        if (n + 1 < count)
          row = image->GetNextRow(1);
        error -= dx;
      }
      x += step;
    }
  } else {
    for (unsigned n = 0; n < count; ++n) {
      row[x] = colour;
      error += dx;
      if (error >= dy) {
        x += step;
        error -= dy;
      }
      // Advancing after the last pixel could leave the image.
      if (n + 1 < count)
        row = image->GetNextRow(1);
    }
  }
}
