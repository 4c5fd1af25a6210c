// GRAFIX rectangles, spans and ellipses into images, checked whole against
// hand-worked pictures.
#include <gtest/gtest.h>

#include "grafixtestimage.h"
#include "graphics/grafix.h"
#include "graphics/image.h"

using grafixtest::Blank;
using grafixtest::Rows;
using Picture = std::vector<std::string>;

TEST(GrafixRect, FillRectSwapsTheCornersAndFillsTheBlockBetween) {
  const Picture expected{"........", "........", "........", ".33333..", ".33333..", ".33333..",
                         ".33333..", ".33333..", ".33333..", ".33333..", "........", "........"};
  // The corners given bottom-right first, bottom-left first, and in order.
  const int corners[][4] = {{5, 9, 1, 3}, {5, 3, 1, 9}, {1, 9, 5, 3}, {1, 3, 5, 9}};
  for (const auto& c : corners) {
    GRAFIX g; // no display driver: images are filled all the same
    g.fillColor = 3;
    g.penColor = 9;
    IMAGE image;
    Blank(image, 8, 12);
    g.FillRect(&image, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(Rows(image), expected) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
  }
}

TEST(GrafixRect, FillRectIsClippedAndDrawsNothingOutside) {
  GRAFIX g;
  g.fillColor = 4;
  IMAGE image;
  Blank(image, 5, 4);
  image.SetViewPort(1, 1, 3, 3);
  g.FillRect(&image, -5, -5, 2, 2);
  g.FillRect(&image, 4, 0, 9, 9);  // beside the viewport
  g.FillRect(&image, 0, 0, 9, -1); // above it
  EXPECT_EQ(Rows(image), (Picture{
                             ".....",
                             ".44..",
                             ".44..",
                             ".....",
                         }));
}

TEST(GrafixRect, DrawRectDrawsTheFourSidesInThePenColour) {
  GRAFIX g;
  g.penColor = 7;
  g.fillColor = 1;
  IMAGE image;
  Blank(image, 6, 5);
  g.DrawRect(&image, 4, 3, 1, 0);
  EXPECT_EQ(Rows(image), (Picture{
                             ".7777.",
                             ".7..7.",
                             ".7..7.",
                             ".7777.",
                             "......",
                         }));
}

TEST(GrafixSpan, DrawHorizLineIsClippedToTheViewport) {
  struct Case {
    int x1, x2, y;
    std::string row2; // row 2 afterwards; every other row stays blank
  };
  // The viewport is (1, 1, 6, 5).
  const Case cases[] = {
      {1, 4, 2, ".5555..."},  {4, 1, 2, ".5555..."},   {-3, 2, 2, ".55....."},
      {5, 20, 2, ".....55."}, {-9, 99, 2, ".555555."}, {7, 9, 2, "........"},
      {-5, 0, 2, "........"}, {1, 4, 0, "........"},   {1, 4, 6, "........"},
  };
  GRAFIX g;
  g.fillColor = 5;
  for (const Case& c : cases) {
    IMAGE image;
    Blank(image, 8, 7);
    image.SetViewPort(1, 1, 6, 5);
    g.DrawHorizLine(&image, c.x1, c.x2, c.y);
    Picture expected(7, "........");
    expected[2] = c.row2;
    EXPECT_EQ(Rows(image), expected) << c.x1 << ".." << c.x2 << " on " << c.y;
  }
}

TEST(GrafixEllipse, OutlinesFollowTheIntegerWalk) {
  GRAFIX g;
  g.penColor = 1;
  g.fillColor = 2;
  IMAGE circle;
  Blank(circle, 9, 9);
  g.DrawEllipse(&circle, 4, 4, 3, 3);
  EXPECT_EQ(Rows(circle), (Picture{
                              ".........",
                              "....1....",
                              "..11.11..",
                              ".1.....1.",
                              ".1.....1.",
                              ".1.....1.",
                              "..11.11..",
                              "....1....",
                              ".........",
                          }));
  IMAGE wide;
  Blank(wide, 11, 7);
  g.DrawEllipse(&wide, 5, 3, 4, 2);
  EXPECT_EQ(Rows(wide), (Picture{
                            "...........",
                            ".....1.....",
                            ".1111.1111.",
                            ".1.......1.",
                            ".1111.1111.",
                            ".....1.....",
                            "...........",
                        }));
}

TEST(GrafixEllipse, FillsCoverTheSpansOfTheSameWalk) {
  GRAFIX g;
  g.penColor = 1;
  g.fillColor = 2;
  IMAGE wide;
  Blank(wide, 11, 7);
  g.FillEllipse(&wide, 5, 3, 4, 2);
  EXPECT_EQ(Rows(wide), (Picture{
                            "...........",
                            ".....2.....",
                            ".222222222.",
                            ".222222222.",
                            ".222222222.",
                            ".....2.....",
                            "...........",
                        }));
}

TEST(GrafixEllipse, EllipsesAreClippedAndNothingIsDrawnForAZeroRadius) {
  GRAFIX g;
  g.penColor = 1;
  g.fillColor = 2;
  IMAGE image;
  Blank(image, 11, 3);
  g.DrawEllipse(&image, 5, 1, 0, 3);
  g.DrawEllipse(&image, 5, 1, 3, 0);
  g.FillEllipse(&image, 5, 1, 0, 3);
  g.FillEllipse(&image, 5, 1, 3, 0);
  EXPECT_EQ(Rows(image), (Picture{"...........", "...........", "..........."}));
  // Centred two rows above the image: only the lowest span shows; the rows
  // above the image are not piled onto its top row.
  g.FillEllipse(&image, 5, -2, 4, 2);
  EXPECT_EQ(Rows(image), (Picture{".....2.....", "...........", "..........."}));
  IMAGE outline;
  Blank(outline, 11, 3);
  g.DrawEllipse(&outline, 5, 4, 4, 2);
  EXPECT_EQ(Rows(outline), (Picture{"...........", "...........", ".....1....."}));
}
