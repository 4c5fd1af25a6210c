// IMAGE: creation failures, row layout in both directions, the viewport rule.
#include <gtest/gtest.h>

#include "graphics/image.h"
#include "platform/globals.h"

namespace {

// Corners are inclusive, so an image without pixels is expected as 0, 0, -1, -1: its right edge is
// width - 1 with a width of 0. The checks are non-fatal, so one call can report several wrong
// edges.
void ExpectRect(const RECTANGLE& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

} // namespace

TEST(Image, BadFormatOrSizeIsRefusedAndLeavesTheImageAsItWas) {
  struct Case {
    int format, width, height;
  };
  // The first three cases have a good size and a bad format, the other three a good format and a
  // zero or negative side, so neither check can hide a gap in the other.
  const Case cases[] = {{4, 10, 10}, {0, 10, 10}, {-1, 10, 10}, {1, 0, 5}, {1, 5, 0}, {2, -3, 4}};
  IMAGE image;
  ASSERT_EQ(image.Create(1, 7, 3), 1);
  uint8_t* pixels = image.GetBuffer();
  for (const Case& c : cases) {
    // Cleared on each pass, or the ERROR_INVALID of one case would satisfy the check in the next.
    errorHandler.SetError(ERROR_NONE);
    EXPECT_EQ(image.Create(c.format, c.width, c.height), 0) << c.format << " " << c.width << "x" << c.height;
    EXPECT_EQ(errorHandler.GetError(), ERROR_INVALID);
    // A refused call must be turned down before the old pixels are released: the 7 by 3 image
    // keeps its buffer and its width.
    EXPECT_EQ(image.GetBuffer(), pixels);
    EXPECT_EQ(image.GetWidth(), 7);
  }
}

TEST(Image, ImpossibleSizeIsAMemoryFailureAndLeavesNothing) {
  IMAGE image;
  ASSERT_EQ(image.Create(1, 4, 4), 1);
  errorHandler.SetError(ERROR_NONE);
  // Format and sides are acceptable one by one, but 3 * 100000 * 100000 is 30,000,000,000 bytes,
  // more than a 32-bit int can count. Unlike a refused argument, this failure also takes away the
  // 4 by 4 image that was there.
  EXPECT_EQ(image.Create(3, 100000, 100000), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_MEMORY);
  EXPECT_EQ(image.IsCreated(), 0);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetBytesPerRow(), 0);
  EXPECT_EQ(image.GetRowInc(), 0);
  ExpectRect(image.GetViewPort(), 0, 0, -1, -1);
}

TEST(Image, TopDownScreenImageLayout) {
  IMAGE image;
  EXPECT_EQ(image.IsCreated(), 0);
  ExpectRect(image.GetViewPort(), 0, 0, -1, -1);
  ASSERT_EQ(image.Create(1, 320, 200), 1);
  EXPECT_EQ(image.IsCreated(), 1);
  EXPECT_EQ(image.GetBytesPerRow(), 320);
  EXPECT_EQ(image.GetRowInc(), 320);
  EXPECT_EQ(image.GetBitsPerPixel(), 8);
  ExpectRect(image.GetViewPort(), 0, 0, 319, 199);
  uint8_t* base = image.GetBuffer();
  EXPECT_EQ(image.SetOffset(5, 2), base + 2 * 320 + 5);
  // GetNextRow keeps column 5 from SetOffset. With 1 it gives row 3, at 965 bytes, and the call
  // with 0 that follows gives row 2 again, at 645.
  EXPECT_EQ(image.GetNextRow(1), base + 3 * 320 + 5);
  EXPECT_EQ(image.GetNextRow(0), base + 2 * 320 + 5);
}

TEST(Image, BottomUpRowsRunBackwardsInMemory) {
  IMAGE image(IMAGE_BOTTOM_UP);
  ASSERT_EQ(image.Create(3, 10, 2), 1);
  EXPECT_EQ(image.GetBytesPerRow(), 30);
  EXPECT_EQ(image.GetRowInc(), -30);
  EXPECT_EQ(image.GetBitsPerPixel(), 24);
  uint8_t* base = image.GetBuffer();
  // Row 0 is the last one in memory, (2 - 1) * 30 bytes in, and row 1 starts at the base, so pixel
  // 4 of row 1 is at 4 * 3 = 12.
  EXPECT_EQ(image.SetOffset(0, 0), base + 30);
  EXPECT_EQ(image.SetOffset(4, 1), base + 12);
  // The next row of a top-down walk from row 0 is row 1, the lower address.
  image.SetOffset(2, 0);
  // Pixel 2 of row 0 is at 30 + 6 = 36; adding the row step of -30 gives 6.
  EXPECT_EQ(image.GetNextRow(1), base + 6);
}

TEST(Image, SixteenBitPixelsAreTwoBytes) {
  IMAGE image;
  ASSERT_EQ(image.Create(2, 5, 3), 1);
  EXPECT_EQ(image.GetBytesPerRow(), 10);
  // Two rows of 10 bytes and three pixels of 2 make 26. The 10-byte rows are not padded to a
  // multiple of four.
  EXPECT_EQ(image.SetOffset(3, 2), image.GetBuffer() + 26);
}

TEST(Image, ViewPortIsOrderedThenClamped) {
  struct Case {
    int in[4];
    int out[4];
  };
  // The lower limits differ: right may go down to -1, which makes an empty port, but bottom stops
  // at 0. A port beyond the far corner shrinks to the last pixel. 0, 0, -1, -1 is swapped to -1,
  // -1, 0, 0 first and so becomes the single pixel 0, 0.
  const Case cases[] = {
      {{500, -20, 10, 300}, {10, 0, 319, 199}}, // swapped and beyond both sides
      {{-50, 10, -20, 20}, {0, 10, -1, 20}},    // wholly left: empty
      {{10, -30, 20, -5}, {10, 0, 20, 0}},      // wholly above: keeps row 0
      {{400, 300, 500, 350}, {319, 199, 319, 199}}, {{0, 0, -1, -1}, {0, 0, 0, 0}},
      {{20, 30, 40, 50}, {20, 30, 40, 50}},
  };
  IMAGE image;
  ASSERT_EQ(image.Create(1, 320, 200), 1);
  for (const Case& c : cases) {
    image.SetViewPort(c.in[0], c.in[1], c.in[2], c.in[3]);
    SCOPED_TRACE(testing::Message() << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3]);
    ExpectRect(image.GetViewPort(), c.out[0], c.out[1], c.out[2], c.out[3]);
  }
  IMAGE empty;
  empty.SetViewPort(0, 0, -1, -1);
  // Without pixels the same input stays the empty rectangle and is not turned into one pixel.
  ExpectRect(empty.GetViewPort(), 0, 0, -1, -1);
}

TEST(Image, ClearFillsEveryPixelByteWithTheLowByte) {
  IMAGE image(IMAGE_BOTTOM_UP);
  ASSERT_EQ(image.Create(3, 3, 2), 1);
  image.Clear(0x1AB);
  // 3 pixels of 3 bytes in 2 rows are 18 bytes. They are read from the base upward, so a fill that
  // ignored the negative row step would leave part of them unset.
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(image.GetBuffer()[i], 0xAB) << i;
  IMAGE none;
  none.Clear(3); // nothing to clear, nothing happens
  EXPECT_EQ(none.IsCreated(), 0);
}

TEST(Image, DestroyResetsAndCreateReplaces) {
  IMAGE image;
  ASSERT_EQ(image.Create(1, 8, 8), 1);
  ASSERT_EQ(image.Create(0, 1, 16, 4), 1); // the first argument is ignored
  EXPECT_EQ(image.GetWidth(), 16);
  EXPECT_EQ(image.GetHeight(), 4);
  image.Destroy();
  EXPECT_EQ(image.IsCreated(), 0);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_EQ(image.GetRowInc(), 0);
  ExpectRect(image.GetViewPort(), 0, 0, -1, -1);
}

TEST(Image, DebugImageIsUsableAndItsPixelsAreReleasedOnce) {
  IMAGE image;
  image.SetDebugFlag(1);
  ASSERT_EQ(image.Create(1, 320, 200), 1);
  image.Clear(7);
  // The last pixel, at 199 * 320 + 319 = 63999 of 64000 bytes, shows that the whole debug buffer
  // can be written.
  EXPECT_EQ(image.SetOffset(319, 199)[0], 7);
  // Clearing the flag afterwards must not change who releases the pixels.
  image.SetDebugFlag(0);
  image.Destroy();
  EXPECT_EQ(image.IsCreated(), 0);
}
