// GRAFIX transfers between images: clipping, copies, scaled copies, resizing,
// palette conversion, and the screen operations without a display driver.
#include <gtest/gtest.h>

#include <cstdint>

#include "grafixtestimage.h"
#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"

using grafixtest::Paint;
using grafixtest::Rows;

namespace {

uint8_t Pattern(int x, int y) {
  return static_cast<uint8_t>(x * 7 + y * 13 + 1);
}

void FillPattern(IMAGE& image) {
  for (int y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.SetOffset(0, y);
    for (int x = 0; x < image.GetWidth(); ++x)
      row[x] = Pattern(x, y);
  }
}

uint8_t At(IMAGE& image, int x, int y) {
  return *image.SetOffset(x, y);
}

} // namespace

TEST(GrafixScreen, WithoutADriverEveryScreenOperationIsInert) {
  GRAFIX g;
  EXPECT_EQ(g.driver, nullptr);
  EXPECT_EQ(g.SetDisplay(nullptr), 0);
  EXPECT_EQ(g.GetWidth(1), 0);
  EXPECT_EQ(g.GetHeight(1), 0);
  RGBPALETTE palette;
  palette.SetEntry(5, RGBCOLOR{1, 2, 3});
  IMAGE image;
  Paint(image, {"12", "34"});
  g.ResetDisplay();
  g.ClearDisplay(1, 0);
  g.SetPalette(1, &palette);
  g.GetPalette(1, &palette);
  g.FadePalette(1, &palette, 1, 4);
  g.ClearPalette(1, 0, 0, 0);
  g.WaitForRetrace();
  g.WaitForRetrace(3);
  g.WaitForRetraceEnd();
  g.DisplayImage(1, &image, 0, 0, 2, 2, 0, 0);
  g.DrawPixel(1, 0, 0);
  g.DrawLine(1, 0, 0, 5, 5);
  g.DrawRect(1, 0, 0, 5, 5);
  g.FillRect(1, 0, 0, 5, 5);
  g.DrawEllipse(1, 5, 5, 2, 2);
  g.FillEllipse(1, 5, 5, 2, 2);
  g.DrawText(1, 0, 0, "text");
  EXPECT_EQ(g.driver, nullptr);
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"12", "34"}));
  EXPECT_EQ(palette.GetColor(5).blue, 3);
}

TEST(GrafixScale, NegativeValuesBecomeOneAndZeroIsKept) {
  GRAFIX g;
  EXPECT_EQ(g.xScaleNum, 1);
  EXPECT_EQ(g.xScaleDen, 1);
  EXPECT_EQ(g.yScaleNum, 1);
  EXPECT_EQ(g.yScaleDen, 1);
  g.SetScaleFactor(-3, 2, 0, 5);
  EXPECT_EQ(g.xScaleNum, 1);
  EXPECT_EQ(g.xScaleDen, 2);
  EXPECT_EQ(g.yScaleNum, 0);
  EXPECT_EQ(g.yScaleDen, 5);
}

TEST(GrafixScale, AZeroInTheScaleMakesScaledTransfersDoNothing) {
  const int scales[][4] = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}};
  IMAGE src;
  Paint(src, {"12", "34"});
  for (const auto& s : scales) {
    GRAFIX g;
    g.SetScaleFactor(s[0], s[1], s[2], s[3]);
    IMAGE dst;
    grafixtest::Blank(dst, 4, 4);
    g.ScaleImage(&src, 0, 0, 2, 2, &dst, 0, 0);
    g.RotateImage(&src, 0, 0, 2, 2, 0, 0, 0.0f, &dst, 0, 0);
    EXPECT_EQ(Rows(dst), (std::vector<std::string>{
                             "....",
                             "....",
                             "....",
                             "....",
                         }))
        << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
  }
}

TEST(GrafixClip, ClipRectKeepsThePartInsideOrRefuses) {
  struct Case {
    int x, y, w, h;
    int result, cx, cy, cw, ch;
  };
  // Against (0, 0, 9, 4).
  const Case cases[] = {
      {2, 1, 3, 2, 1, 2, 1, 3, 2},      // inside
      {-3, -2, 6, 5, 1, 0, 0, 3, 3},    // over the top-left corner
      {8, 3, 5, 5, 1, 8, 3, 2, 2},      // over the bottom-right corner
      {-5, -5, 30, 30, 1, 0, 0, 10, 5}, // larger than the rectangle
      {10, 0, 2, 2, 0, 0, 0, 0, 0},     // right of it
      {0, 5, 2, 2, 0, 0, 0, 0, 0},      // below it
      {-4, 0, 4, 2, 0, 0, 0, 0, 0},     // ends just left of it
      {0, -3, 2, 3, 0, 0, 0, 0, 0},     // ends just above it
      {1, 1, 0, 2, 0, 0, 0, 0, 0},      // no width
      {1, 1, 2, -1, 0, 0, 0, 0, 0},     // negative height
  };
  GRAFIX g;
  const RECTANGLE rect{0, 0, 9, 4};
  for (const Case& c : cases) {
    int x = c.x, y = c.y, w = c.w, h = c.h;
    EXPECT_EQ(g.ClipRect(rect, x, y, w, h), c.result) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    if (c.result == 1) {
      EXPECT_EQ(x, c.cx);
      EXPECT_EQ(y, c.cy);
      EXPECT_EQ(w, c.cw);
      EXPECT_EQ(h, c.ch);
    }
  }
  int x = 0, y = 0, w = 3, h = 3;
  EXPECT_EQ(g.ClipRect(RECTANGLE{0, 0, -1, -1}, x, y, w, h), 0) << "empty rectangle";
}

TEST(GrafixCopy, ABlockPushedOffTheTopLeftIsClippedAndTakenFromFurtherIn) {
  GRAFIX g;
  IMAGE src;
  IMAGE dst;
  ASSERT_EQ(src.Create(1, 320, 200), 1);
  ASSERT_EQ(dst.Create(1, 320, 200), 1);
  FillPattern(src);
  dst.Clear(0);
  g.CopyImage(&src, 0, 0, 320, 200, &dst, -10, -5);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t expected = x < 310 && y < 195 ? Pattern(x + 10, y + 5) : 0;
      ASSERT_EQ(At(dst, x, y), expected) << x << "," << y;
    }
  }
}

TEST(GrafixCopy, CopiesRespectTheDestinationViewportAndRowDirection) {
  GRAFIX g;
  IMAGE src;
  Paint(src, {"123", "456", "789"});
  IMAGE dst(0); // bottom-up rows
  grafixtest::Blank(dst, 5, 4);
  dst.SetViewPort(1, 1, 3, 2);
  g.CopyImage(&src, 0, 0, 3, 3, &dst, 0, 0);
  EXPECT_EQ(Rows(dst), (std::vector<std::string>{
                           ".....",
                           ".56..",
                           ".89..",
                           ".....",
                       }));
}

TEST(GrafixCopy, NothingHappensForEmptyOrMissingBlocks) {
  GRAFIX g;
  IMAGE src;
  Paint(src, {"12", "34"});
  IMAGE dst;
  grafixtest::Blank(dst, 3, 3);
  g.CopyImage(&src, 0, 0, 0, 2, &dst, 0, 0);  // no width
  g.CopyImage(&src, 0, 0, 2, 0, &dst, 0, 0);  // no height
  g.CopyImage(&src, 2, 0, 2, 2, &dst, 0, 0);  // source block beside the image
  g.CopyImage(&src, 0, 0, 2, 2, &dst, 3, 0);  // destination beside the viewport
  g.CopyImage(&src, 0, 0, 2, 2, &dst, -2, 0); // ends left of the viewport
  g.CopyImage(nullptr, 0, 0, 2, 2, &dst, 0, 0);
  g.CopyImage(&src, 0, 0, 2, 2, nullptr, 0, 0);
  IMAGE empty;
  g.CopyImage(&empty, 0, 0, 2, 2, &dst, 0, 0);
  g.CopyImage(&src, 0, 0, 2, 2, &empty, 0, 0);
  EXPECT_EQ(Rows(dst), (std::vector<std::string>{"...", "...", "..."}));
}

TEST(GrafixCopy, OverlappingCopyWithinOneImageKeepsTheSourceRows) {
  GRAFIX g;
  IMAGE image;
  Paint(image, {"1234", "5678", "9abc", "...."});
  g.CopyImage(&image, 0, 0, 4, 3, &image, 0, 1); // one row down
  EXPECT_EQ(Rows(image), (std::vector<std::string>{
                             "1234",
                             "1234",
                             "5678",
                             "9abc",
                         }));
  g.CopyImage(&image, 1, 1, 3, 3, &image, 0, 0); // up and left
  EXPECT_EQ(Rows(image), (std::vector<std::string>{
                             "2344",
                             "6784",
                             "abc8",
                             "9abc",
                         }));
}

TEST(GrafixScaleImage, TwoToOneCoversEverySourcePixelWithATwoByTwoBlock) {
  GRAFIX g;
  IMAGE src;
  ASSERT_EQ(src.Create(1, 10, 10), 1);
  FillPattern(src);
  IMAGE dst;
  ASSERT_EQ(dst.Create(1, 24, 24), 1);
  dst.Clear(0);
  g.SetScaleFactor(2, 1, 2, 1);
  g.ScaleImage(&src, 0, 0, 10, 10, &dst, 1, 2);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool inside = x >= 1 && x < 21 && y >= 2 && y < 22;
      const uint8_t expected = inside ? Pattern((x - 1) / 2, (y - 2) / 2) : 0;
      ASSERT_EQ(At(dst, x, y), expected) << x << "," << y;
    }
  }
}

TEST(GrafixScaleImage, ReductionTakesEveryOtherPixel) {
  GRAFIX g;
  IMAGE src;
  Paint(src, {"1234", "5678", "9abc", "defg"});
  IMAGE dst;
  grafixtest::Blank(dst, 3, 3);
  g.SetScaleFactor(1, 2, 1, 2);
  g.ScaleImage(&src, 0, 0, 4, 4, &dst, 0, 0);
  EXPECT_EQ(Rows(dst), (std::vector<std::string>{"13.", "9b.", "..."}));
}

TEST(GrafixScaleImage, AClippedEnlargementShiftsTheSourceByTheUnscaledAmount) {
  // The destination loses two columns on the left; the source origin moves
  // two columns too (not one), and the reads that this pushes past the last
  // source column repeat that column.
  GRAFIX g;
  IMAGE src;
  Paint(src, {"1234"});
  IMAGE dst;
  grafixtest::Blank(dst, 8, 1);
  g.SetScaleFactor(2, 1, 1, 1);
  g.ScaleImage(&src, 0, 0, 4, 1, &dst, -2, 0);
  EXPECT_EQ(Rows(dst), (std::vector<std::string>{"334444.."}));
}

TEST(GrafixAdjust, EnlargingSixtyFourToTwoHundredFiftySixMakesFourByFourBlocks) {
  GRAFIX g;
  IMAGE image;
  ASSERT_EQ(image.Create(1, 64, 64), 1);
  FillPattern(image);
  g.SetScaleFactor(3, 2, 5, 7);
  g.AdjustImageSize(&image, 256, 256);
  ASSERT_EQ(image.GetWidth(), 256);
  ASSERT_EQ(image.GetHeight(), 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(At(image, x, y), Pattern(x / 4, y / 4)) << x << "," << y;
  EXPECT_EQ(g.xScaleNum, 1);
  EXPECT_EQ(g.xScaleDen, 1);
  EXPECT_EQ(g.yScaleNum, 1);
  EXPECT_EQ(g.yScaleDen, 1);
}

TEST(GrafixAdjust, ShrinksAndLeavesAnImageOfTheSameSizeAlone) {
  GRAFIX g;
  IMAGE image;
  Paint(image, {"1234", "5678"});
  uint8_t* pixels = image.GetBuffer();
  g.AdjustImageSize(&image, 4, 2);
  EXPECT_EQ(image.GetBuffer(), pixels);
  g.AdjustImageSize(&image, 2, 1);
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"13"}));
  g.AdjustImageSize(&image, 0, 5); // refused by the image: contents stay
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"13"}));
}

TEST(GrafixConvert, EveryPixelBecomesItsTableEntry) {
  GRAFIX g;
  IMAGE image;
  Paint(image, {"12#", "..3"});
  COLORTABLE table;
  ASSERT_EQ(table.Create(1, 256), 1);
  for (int i = 0; i < 256; ++i)
    table.GetTable()[i] = static_cast<uint8_t>((i + 1) % 256);
  EXPECT_EQ(g.ConvertImage(&image, &table), 2);
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"23.", "114"}));
  COLORTABLE empty;
  EXPECT_EQ(g.ConvertImage(&image, &empty), 0);
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"23.", "114"}));
}
