// GRAFIX pixels and lines into images: outcodes, the outcode clipper and
// the exact pixels of lines in every direction.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "grafixtestimage.h"
#include "graphics/grafix.h"
#include "graphics/image.h"

using grafixtest::Rows;

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Lit(IMAGE& image) {
  Pixels lit;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (*image.SetOffset(x, y) != 0)
        lit.insert({x, y});
  return lit;
}

} // namespace

// The bits are 1 for left, 2 for right, 4 for below and 8 for above, and a corner adds two of
// them: (-1, 5) gives 1 + 4 = 5. The rectangle's own edges count as inside, so (0, 4) gives 0.
TEST(GrafixLines, OutcodesSayWhichSidesAPointIsBeyond) {
  GRAFIX g;
  const RECTANGLE rect{0, 0, 9, 4};
  const int cases[][3] = {{5, 2, 0},   {-1, 2, 1},   {10, 2, 2}, {5, -1, 8}, {5, 5, 4},
                          {-1, -1, 9}, {10, -1, 10}, {-1, 5, 5}, {10, 5, 6}, {0, 4, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(g.GetCode(rect, c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

TEST(GrafixLines, ClipLineAcceptsMovesOrRejects) {
  struct Case {
    int x1, y1, x2, y2;
    int result, cx1, cy1, cx2, cy2;
  };
  // The exact crossing of the fourth line with row 199 is x = 313. The expected 312 matches a cut
  // measured from the first end after it moved to (5, 0): 5 + 199 * 325 / 210 = 312.97 without its
  // fraction. The sixth line has one end left and one above, which share no side, so its outcodes
  // alone cannot reject it.
  const Case cases[] = {
      {-10, 5, 10, 5, 1, 0, 5, 10, 5},         // enters from the left
      {-10, -10, -1, 300, 0, 0, 0, 0, 0},      // wholly left
      {3, 4, 100, 150, 1, 3, 4, 100, 150},     // inside
      {-10, -10, 330, 210, 1, 5, 0, 312, 199}, // through two opposite corners' regions
      {-5, 10, 10, -5, 1, 0, 5, 5, 0},         // cuts the top-left corner
      {-5, 2, 2, -5, 0, 0, 0, 0, 0},           // passes outside that corner
      {400, 50, 400, 60, 0, 0, 0, 0, 0},       // wholly right
  };
  GRAFIX g;
  const RECTANGLE rect{0, 0, 319, 199};
  for (const Case& c : cases) {
    // ClipLine moves the ends it is given, so it works on copies. After a rejection the
    // coordinates are not checked, and the zeros in the table are fillers.
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(g.ClipLine(rect, x1, y1, x2, y2), c.result)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    if (c.result == 1) {
      EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.cx1, c.cy1, c.cx2, c.cy2}))
          << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
  }
}

TEST(GrafixLines, LinesInEveryDirectionPlotTheirExactPixels) {
  // From the centre (4, 4) of a 9 x 9 image. Lines are drawn downward, so an
  // upward line has the pixels of the line drawn from its other end.
  struct Case {
    int x2, y2;
    Pixels pixels;
  };
  // Ties show the direction of drawing. The line to (0, 2) is drawn from (0, 2), and at column 3,
  // where y is exactly 3.5, it takes row 3; drawn from the centre it would take row 4.
  const Case cases[] = {
      {8, 6, {{4, 4}, {5, 4}, {6, 5}, {7, 5}, {8, 6}}},
      {6, 8, {{4, 4}, {4, 5}, {5, 6}, {5, 7}, {6, 8}}},
      {2, 8, {{4, 4}, {4, 5}, {3, 6}, {3, 7}, {2, 8}}},
      {0, 6, {{4, 4}, {3, 4}, {2, 5}, {1, 5}, {0, 6}}},
      {0, 2, {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 4}}},
      {2, 0, {{2, 0}, {2, 1}, {3, 2}, {3, 3}, {4, 4}}},
      {6, 0, {{6, 0}, {6, 1}, {5, 2}, {5, 3}, {4, 4}}},
      {8, 2, {{8, 2}, {7, 2}, {6, 3}, {5, 3}, {4, 4}}},
      {8, 4, {{4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}}},
      {1, 4, {{1, 4}, {2, 4}, {3, 4}, {4, 4}}},
      {4, 7, {{4, 4}, {4, 5}, {4, 6}, {4, 7}}},
      {7, 1, {{7, 1}, {6, 2}, {5, 3}, {4, 4}}},
      {4, 4, {{4, 4}}},
  };
  GRAFIX g;
  g.penColor = 0x105; // the low byte is the colour
  for (const Case& c : cases) {
    IMAGE image;
    grafixtest::Blank(image, 9, 9);
    g.DrawLine(&image, 4, 4, c.x2, c.y2);
    EXPECT_EQ(Lit(image), c.pixels) << "to " << c.x2 << "," << c.y2;
    EXPECT_EQ(*image.SetOffset(4, 4), 5);
    IMAGE reversed;
    grafixtest::Blank(reversed, 9, 9);
    g.DrawLine(&reversed, c.x2, c.y2, 4, 4);
    EXPECT_EQ(Lit(reversed), c.pixels) << "from " << c.x2 << "," << c.y2;
  }
}

TEST(GrafixLines, AShallowLineAndAReversedDiagonal) {
  GRAFIX g;
  g.penColor = 1;
  IMAGE image;
  grafixtest::Blank(image, 5, 3);
  g.DrawLine(&image, 0, 0, 4, 2);
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"11...", "..11.", "....1"}));
  IMAGE diagonal;
  grafixtest::Blank(diagonal, 11, 11);
  g.DrawLine(&diagonal, 10, 10, 0, 0);
  Pixels expected;
  for (int i = 0; i <= 10; ++i)
    expected.insert({i, i});
  // Both ends are included, so ten steps give 11 pixels.
  EXPECT_EQ(Lit(diagonal), expected);
}

TEST(GrafixLines, LinesAndPixelsStayInsideTheViewport) {
  GRAFIX g;
  g.penColor = 2;
  IMAGE image;
  grafixtest::Blank(image, 7, 6);
  image.SetViewPort(1, 1, 5, 4);
  g.DrawLine(&image, -20, 2, 30, 2);
  // Of this diagonal the points (1, 1) to (4, 4) remain. The second 2 in row 4 is the single pixel
  // at (5, 4), the inclusive corner of the viewport.
  g.DrawLine(&image, 0, 0, 6, 6);
  g.DrawLine(&image, 3, -9, 3, 0); // ends above the viewport
  g.DrawPixel(&image, 0, 4);
  g.DrawPixel(&image, 5, 4);
  g.DrawPixel(&image, 6, 5);
  EXPECT_EQ(Rows(image), (std::vector<std::string>{
                             ".......",
                             ".2.....",
                             ".22222.",
                             "...2...",
                             "....22.",
                             ".......",
                         }));
  // An image that was never created and a null one must be skipped; these calls pass by returning.
  IMAGE empty;
  g.DrawLine(&empty, 0, 0, 3, 3);
  g.DrawPixel(&empty, 0, 0);
  g.DrawLine(nullptr, 0, 0, 3, 3);
}
