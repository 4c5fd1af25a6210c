// The integer ellipse walk shared by the image primitives and the display
// drivers, so that an ellipse looks the same on the screen and in an image.
#pragma once

#include <cstdint>
#include <cstdlib>

// Calls point(x, y) for the points of one quadrant, x >= 0 to the right and
// y upward from the centre, from (0, ry) round to the end of the walk (which
// reaches y = -1). Nothing for a zero radius; a negative radius counts as its
// size. Products are formed in 128 bits so no radius overflows.
template <typename Point> void WalkEllipse(int rx, int ry, Point point) {
  if (rx == 0 || ry == 0)
    return;
  using Wide = __int128;
  const int64_t a = static_cast<int64_t>(std::llabs(rx)) * std::llabs(rx);
  const int64_t b = static_cast<int64_t>(std::llabs(ry)) * std::llabs(ry);
  int64_t x = 0;
  int64_t y = std::llabs(ry);
  // A*y^2 - B*(A - x^2): zero on the ellipse, negative inside.
  auto outside = [a, b](int64_t px, int64_t py) {
    return static_cast<Wide>(a) * py * py - static_cast<Wide>(b) * (a - px * px);
  };
  point(x, y);
  while (static_cast<Wide>(a) * y >= static_cast<Wide>(b) * x) {
    ++x;
    if (outside(x, y) >= 0)
      --y;
    point(x, y);
  }
  while (y >= 0) {
    --y;
    if (outside(x, y) < 0)
      ++x;
    point(x, y);
  }
}
