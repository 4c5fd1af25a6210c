// GRAFIX polygons: clipping with texture positions, edge tables, filling,
// outlines, work areas that grow, and the rotation of image blocks.
#include <gtest/gtest.h>

#include <vector>

#include "grafixtestimage.h"
#include "graphics/grafix.h"
#include "graphics/image.h"

using grafixtest::Blank;
using grafixtest::Paint;
using grafixtest::Rows;
using Picture = std::vector<std::string>;

namespace {

// Texture positions follow the pixel positions (16.16) unless given.
void SetPoints(POLYGON& polygon, const std::vector<POLYPOINT>& points) {
  ASSERT_EQ(polygon.CreatePoints(static_cast<int>(points.size())), 1);
  for (size_t i = 0; i < points.size(); ++i)
    polygon.points[i] = points[i];
}

// In 16.16 form one pixel is 65536, so At(8, 3) has u = 524288 and v = 196608.
POLYPOINT At(int x, int y) {
  return POLYPOINT{x, y, x * 65536, y * 65536};
}

std::vector<int> Column(const POLYPOINT* entries, int n, int POLYPOINT::*field) {
  std::vector<int> values;
  for (int i = 0; i < n; ++i)
    values.push_back(entries[i].*field);
  return values;
}

} // namespace

TEST(GrafixPolygon, ClippingCutsACornerAndCarriesTheTexturePositions) {
  GRAFIX g;
  POLYGON triangle;
  SetPoints(triangle, {At(0, 0), At(16, 0), At(0, 16)});
  POLYGON out;
  // The long side leaves through the bottom at (8, 8) and the right at (11, 5).
  EXPECT_EQ(g.ClipPolygon(&triangle, &out, RECTANGLE{0, 0, 11, 8}), 5);
  ASSERT_EQ(out.numPoints, 5);
  // The output follows the edges from the closing one, (0, 16) to (0, 0): it gives the cut (0, 8)
  // and then (0, 0), the top edge gives (11, 0), and the slanted side gives (11, 5) and (8, 8).
  const int expected[][2] = {{0, 8}, {0, 0}, {11, 0}, {11, 5}, {8, 8}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out.points[i].x, expected[i][0]) << i;
    EXPECT_EQ(out.points[i].y, expected[i][1]) << i;
    EXPECT_EQ(out.points[i].u, expected[i][0] * 65536) << i;
    EXPECT_EQ(out.points[i].v, expected[i][1] * 65536) << i;
  }
  POLYGON inside;
  SetPoints(inside, {At(1, 1), At(3, 1), At(2, 3)});
  EXPECT_EQ(g.ClipPolygon(&inside, &out, RECTANGLE{0, 0, 9, 9}), 3);
  EXPECT_EQ(out.points[2].x, 2);
  EXPECT_EQ(out.points[2].y, 3);
  // The same output polygon is used again, so a rejection has to reset its point count instead of
  // leaving the three points of the call before.
  EXPECT_EQ(g.ClipPolygon(&inside, &out, RECTANGLE{5, 5, 9, 9}), 0);
  EXPECT_EQ(out.numPoints, 0);
}

TEST(GrafixPolygon, AHorizontalTopEdgeGivesOneEntryBeforeTheNextEdge) {
  // Both windings of the triangle (2, 0), (11, 0), (2, 8); v runs 0 to 9000
  // down the left side and along the slanted side.
  const std::vector<POLYPOINT> windings[] = {
      {{2, 0, 0, 0}, {11, 0, 0, 0}, {2, 8, 0, 9000}},
      {{2, 0, 0, 0}, {2, 8, 0, 9000}, {11, 0, 0, 0}},
  };
  // The order of the points must not matter: either winding has to put the vertical side into
  // leftEdges and the slanted one into rightEdges.
  for (const auto& points : windings) {
    GRAFIX g;
    POLYGON triangle;
    SetPoints(triangle, points);
    EDGETABLE table;
    ASSERT_EQ(g.CreateEdgeTable(&triangle, &table), 1);
    EXPECT_EQ(table.topLine, 0);
    ASSERT_EQ(table.numLines, 9);
    EXPECT_EQ(Column(table.leftEdges, 9, &POLYPOINT::x), std::vector<int>(9, 2));
    // Steps divide by the nine lines and not by the eight rows between the ends: x changes by (2 -
    // 11) / 9 = -1 and v by 9000 / 9 = 1000 a line. The first right entry is the end of the
    // horizontal edge, so the chain reaches 3 and 8000 on the last line, one step short of (2, 8).
    EXPECT_EQ(Column(table.rightEdges, 9, &POLYPOINT::x), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3}));
    // Every entry is taken after a step: the vertical side starts one step
    // down, the chain after the horizontal edge one line later.
    EXPECT_EQ(Column(table.leftEdges, 9, &POLYPOINT::v),
              (std::vector<int>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}));
    EXPECT_EQ(Column(table.rightEdges, 9, &POLYPOINT::v),
              (std::vector<int>{0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}));
  }
}

TEST(GrafixPolygon, FillPolygonFillsEachLineOfTheEdgeTable) {
  GRAFIX g;
  g.fillColor = 6;
  g.penColor = 1;
  POLYGON triangle;
  SetPoints(triangle, {At(2, 0), At(11, 0), At(2, 8)});
  IMAGE image;
  Blank(image, 13, 10);
  g.FillPolygon(&image, &triangle);
  EXPECT_EQ(Rows(image), (Picture{
                             "..6666666666.",
                             "..666666666..",
                             "..66666666...",
                             "..6666666....",
                             "..666666.....",
                             "..66666......",
                             "..6666.......",
                             "..666........",
                             "..66.........",
                             ".............",
                         }));
}

TEST(GrafixPolygon, FillPolygonIsClippedAndSkipsWhatIsNotThere) {
  GRAFIX g;
  g.fillColor = 3;
  IMAGE image;
  Blank(image, 6, 5);
  image.SetViewPort(1, 1, 4, 3);
  POLYGON outside;
  SetPoints(outside, {At(10, 10), At(20, 10), At(15, 20)});
  g.FillPolygon(&image, &outside);
  // Two points enclose nothing, so this polygon draws nothing although both lie inside the
  // viewport.
  POLYGON line;
  SetPoints(line, {At(1, 1), At(4, 3)});
  g.FillPolygon(&image, &line);
  POLYGON none;
  g.FillPolygon(&image, &none);
  EXPECT_EQ(Rows(image), (Picture{
                             "......",
                             "......",
                             "......",
                             "......",
                             "......",
                         }));
  // The square surrounds the viewport on every side, so clipping leaves exactly its 4 x 3 pixels.
  POLYGON big;
  SetPoints(big, {At(-5, -5), At(20, -5), At(20, 20), At(-5, 20)});
  g.FillPolygon(&image, &big);
  EXPECT_EQ(Rows(image), (Picture{
                             "......",
                             ".3333.",
                             ".3333.",
                             ".3333.",
                             "......",
                         }));
}

TEST(GrafixPolygon, WorkAreasGrowForManyPointsAndTallPolygons) {
  // A 6 x 100 rectangle with 200 corners down its sides, filled whole and
  // clipped, and a rectangle 1000 lines high.
  std::vector<POLYPOINT> points{At(2, 0), At(7, 0)};
  // The corners go down the right side and back up the left, in outline order: 2 + 99 + 1 + 98 =
  // 200.
  for (int y = 1; y <= 99; ++y)
    points.push_back(At(7, y));
  points.push_back(At(2, 99));
  for (int y = 98; y >= 1; --y)
    points.push_back(At(2, y));
  ASSERT_EQ(points.size(), 200u);
  GRAFIX g;
  g.fillColor = 1;
  POLYGON many;
  SetPoints(many, points);
  IMAGE filled;
  Blank(filled, 10, 110);
  g.FillPolygon(&filled, &many);
  IMAGE expected;
  Blank(expected, 10, 110);
  g.FillRect(&expected, 2, 0, 7, 99);
  EXPECT_EQ(Rows(filled), Rows(expected));

  IMAGE clipped;
  Blank(clipped, 10, 110);
  // The viewport cuts off the right side at column 4 and keeps rows 10 to 50, leaving 3 x 41
  // pixels. The same GRAFIX runs all three fills, so whatever it keeps from one must not disturb
  // the next.
  clipped.SetViewPort(0, 10, 4, 50);
  g.FillPolygon(&clipped, &many);
  Blank(expected, 10, 110);
  g.FillRect(&expected, 2, 10, 4, 50);
  EXPECT_EQ(Rows(clipped), Rows(expected));

  POLYGON tall;
  SetPoints(tall, {At(1, 0), At(2, 0), At(2, 999), At(1, 999)});
  IMAGE high;
  Blank(high, 4, 1000);
  g.FillPolygon(&high, &tall);
  Blank(expected, 4, 1000);
  g.FillRect(&expected, 1, 0, 2, 999);
  EXPECT_EQ(Rows(high), Rows(expected));
}

TEST(GrafixPolygon, DrawPolygonClosesTheOutlineThroughTheLastPoint) {
  GRAFIX g;
  g.penColor = 4;
  g.fillColor = 1;
  POLYGON shape;
  SetPoints(shape, {At(0, 0), At(4, 0), At(4, 3), At(0, 3)});
  IMAGE image;
  Blank(image, 5, 4);
  // The left side comes from the closing edge, (0, 3) back to (0, 0). The inside stays blank, so
  // fillColor has no part in an outline.
  g.DrawPolygon(&image, &shape);
  EXPECT_EQ(Rows(image), (Picture{
                             "44444",
                             "4...4",
                             "4...4",
                             "44444",
                         }));
}

TEST(GrafixRotate, ByZeroTheBlockIsReproducedAtThePivotsPlace) {
  GRAFIX g;
  IMAGE src;
  Paint(src, {"1234", "5678", "9abc"});
  IMAGE dst;
  Blank(dst, 6, 5);
  // Block (1, 0) 2 x 2 turned about (1, 1), which lands at (3, 2).
  g.RotateImage(&src, 1, 0, 2, 2, 1, 1, 0.0f, &dst, 3, 2);
  EXPECT_EQ(Rows(dst), (Picture{
                           "......",
                           "...23.",
                           "...67.",
                           "......",
                           "......",
                       }));
  IMAGE clipped;
  Blank(clipped, 6, 5);
  clipped.SetViewPort(0, 0, 3, 4);
  // The fourth source column would fall on column 4, one past the viewport.
  g.RotateImage(&src, 0, 0, 4, 3, 0, 0, 0.0f, &clipped, 1, 1);
  EXPECT_EQ(Rows(clipped), (Picture{
                               "......",
                               ".123..",
                               ".567..",
                               ".9ab..",
                               "......",
                           }));
}

TEST(GrafixRotate, ByZeroWithTheScaleEnlargesEachPixel) {
  GRAFIX g;
  g.SetScaleFactor(2, 1, 2, 1);
  IMAGE src;
  Paint(src, {"12", "34"});
  IMAGE dst;
  Blank(dst, 5, 5);
  // Source pixel (1, 1) holds 4 and covers columns and rows 2 to 3. The spare row and column of
  // the 5 x 5 image would reveal a block drawn too large.
  g.RotateImage(&src, 0, 0, 2, 2, 0, 0, 0.0f, &dst, 0, 0);
  EXPECT_EQ(Rows(dst), (Picture{
                           "1122.",
                           "1122.",
                           "3344.",
                           "3344.",
                           ".....",
                       }));
}

TEST(GrafixRotate, ByNinetyTheBlockTurnsClockwise) {
  GRAFIX g;
  IMAGE src;
  Paint(src, {"123", "456"});
  IMAGE dst;
  Blank(dst, 4, 5);
  // The pivot is the top left corner of pixel 1 rather than its centre. Source rows run to the
  // left after the turn, so 1 fills column 1, just left of the pivot at 2, and 4 fills column 0.
  g.RotateImage(&src, 0, 0, 3, 2, 0, 0, 90.0f, &dst, 2, 2);
  EXPECT_EQ(Rows(dst), (Picture{
                           "....",
                           "....",
                           "41..",
                           "52..",
                           "63..",
                       }));
}

TEST(GrafixRotate, NinetyDegreesFallShortOfAQuarterTurn) {
  // 90 degrees with the 6.281 constant leave a cosine of about 0.000546: a
  // 1000-pixel strip turned upright leans one column over from line 915 on.
  GRAFIX g;
  IMAGE strip;
  ASSERT_EQ(strip.Create(1, 1000, 1), 1);
  for (int x = 0; x < 1000; ++x)
    *strip.SetOffset(x, 0) = static_cast<uint8_t>(x % 250 + 1);
  IMAGE dst;
  Blank(dst, 3, 1000);
  g.RotateImage(&strip, 0, 0, 1000, 1, 0, 0, 90.0f, &dst, 1, 0);
  for (int y = 0; y < 1000; ++y) {
    const uint8_t value = static_cast<uint8_t>(y % 250 + 1);
    const uint8_t* row = dst.SetOffset(0, y);
    ASSERT_EQ(row[0], y <= 914 ? value : 0) << y;
    ASSERT_EQ(row[1], y >= 915 ? value : 0) << y;
    ASSERT_EQ(row[2], 0) << y;
  }
}

TEST(GrafixRotate, NothingIsDrawnForAnEmptyOrMissingBlock) {
  GRAFIX g;
  IMAGE src;
  Paint(src, {"12", "34"});
  IMAGE dst;
  Blank(dst, 4, 4);
  // None of the six calls may write a pixel, so one comparison at the end serves them all. The
  // third block starts at (2, 2), just past the 2 x 2 source.
  g.RotateImage(&src, 0, 0, 0, 2, 0, 0, 30.0f, &dst, 1, 1);
  g.RotateImage(&src, 0, 0, 2, 0, 0, 0, 30.0f, &dst, 1, 1);
  g.RotateImage(&src, 2, 2, 2, 2, 0, 0, 30.0f, &dst, 1, 1);  // beside the source
  g.RotateImage(&src, 0, 0, 2, 2, 0, 0, 30.0f, &dst, 40, 1); // beside the destination
  g.RotateImage(nullptr, 0, 0, 2, 2, 0, 0, 30.0f, &dst, 1, 1);
  g.RotateImage(&src, 0, 0, 2, 2, 0, 0, 30.0f, nullptr, 1, 1);
  EXPECT_EQ(Rows(dst), (Picture{
                           "....",
                           "....",
                           "....",
                           "....",
                       }));
}
