// GRAFIX with far-off coordinates, sizes and scales: nothing is ever drawn
// outside the viewport (and, under the sanitizers, nothing overflows).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "grafixtestimage.h"
#include "graphics/grafix.h"
#include "graphics/image.h"

namespace {

// The list mixes the int limits with values near the image: 5 lies inside the viewport, 0 in the
// image but outside the viewport, 11 in the last column and below the last row. The polygon test
// picks entries with % 10, so a change in length must be made there too.
const int kFar[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 5, 11, 1000000, INT_MAX - 1, INT_MAX};

// A 12 x 10 image drawn only inside (2, 2, 9, 7).
class FarOff : public ::testing::Test {
protected:
  void SetUp() override {
    grafixtest::Blank(image, 12, 10);
    image.SetViewPort(2, 2, 9, 7);
    g.penColor = 1;
    g.fillColor = 2;
  }
  // The calls in a test draw onto the same image without a clear between them, so one check at the
  // end covers them all. Pen, fill and source colours are non-zero, which makes a stray pixel show
  // against the blank image.
  void ExpectNothingOutsideTheViewport() {
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        if (x < 2 || x > 9 || y < 2 || y > 7) {
          ASSERT_EQ(*image.SetOffset(x, y), 0) << x << "," << y;
        }
  }
  GRAFIX g;
  IMAGE image;
};

} // namespace

TEST_F(FarOff, LinesRectanglesAndSpans) {
  for (int a : kFar)
    for (int b : kFar)
      for (int c : kFar)
        for (int d : kFar) {
          g.DrawLine(&image, a, b, c, d);
          g.DrawRect(&image, a, b, c, d);
          g.FillRect(&image, a, b, c, d);
        }
  for (int a : kFar)
    for (int b : kFar)
      for (int c : kFar)
        g.DrawHorizLine(&image, a, b, c);
  ExpectNothingOutsideTheViewport();
}

TEST_F(FarOff, Ellipses) {
  const int radii[] = {-3, 1, 7, 5000};
  for (int cx : kFar)
    for (int cy : kFar)
      for (int rx : radii)
        for (int ry : radii) {
          g.DrawEllipse(&image, cx, cy, rx, ry);
          g.FillEllipse(&image, cx, cy, rx, ry);
        }
  ExpectNothingOutsideTheViewport();
}

TEST_F(FarOff, Polygons) {
  POLYGON polygon;
  ASSERT_EQ(polygon.CreatePoints(4), 1);
  unsigned seed = 12345;
  // The fixed seed repeats the same polygons on every run, and unsigned arithmetic wraps without
  // overflow. The index comes from the upper 16 bits because the low bits of such a generator
  // repeat after short cycles.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return kFar[(seed >> 16) % 10];
  };
  for (int i = 0; i < 3000; ++i) {
    polygon.numPoints = 3 + i % 2;
    for (int k = 0; k < polygon.numPoints; ++k)
      polygon.points[k] = POLYPOINT{next(), next(), next(), next()};
    g.FillPolygon(&image, &polygon);
    g.DrawPolygon(&image, &polygon);
  }
  polygon.numPoints = 4;
  ExpectNothingOutsideTheViewport();
}

TEST_F(FarOff, CopiesScalesAndRotations) {
  IMAGE src;
  grafixtest::Blank(src, 7, 5);
  src.Clear(3);
  const int scales[][4] = {{1, 1, 1, 1}, {7, 2, 2, 7}, {INT_MAX, 1, 1, INT_MAX}, {1, INT_MAX, INT_MAX, 1}};
  const float angles[] = {0.0f, 33.0f, 90.0f, -170.0f, 1.0e9f};
  for (const auto& s : scales) {
    g.SetScaleFactor(s[0], s[1], s[2], s[3]);
    for (int a : kFar)
      for (int b : kFar) {
        g.CopyImage(&src, a, 0, b, 5, &image, a, b);
        g.CopyImage(&src, 0, 0, 7, 5, &image, a, b);
        g.ScaleImage(&src, a, 0, b, 5, &image, a, b);
        g.ScaleImage(&src, 0, 0, 7, 5, &image, a, b);
        // The three calls push a different part far off in turn: the pivot in the source, the
        // place in the destination, and the block itself.
        for (float angle : angles) {
          g.RotateImage(&src, 0, 0, 7, 5, a, b, angle, &image, 5, 5);
          g.RotateImage(&src, 0, 0, 7, 5, 3, 2, angle, &image, a, b);
          g.RotateImage(&src, a, b, a, b, 0, 0, angle, &image, 4, 4);
        }
      }
  }
  ExpectNothingOutsideTheViewport();
}
