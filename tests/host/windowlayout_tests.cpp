// Where the picture lands in the window and how it is replicated: fitted at
// 4:3 (or square), centred, whole factors first; the opening window sizes;
// the replicated picture through the pixel mask and the DAC.
#include <gtest/gtest.h>

#include <vector>

#include "host/windowlayout.h"
#include "host/windowpicture.h"

// Checks the window arithmetic first and the pixels last. Tables of worked sizes go through
// LayOutPicture, which places a picture in a given window, and InitialWindowSize, which goes the
// other way from a scale to a window; FittingScale then picks the largest scale a screen can hold.
// The last test expands a tiny picture into 32-bit colours, using the same kind of separate
// factors across and down that a layout gives. The tests share no state.
TEST(WindowLayout, FitsCentresAndReplicatesByWholeFactors) {
  struct Case {
    const char* what;
    // across : down is the shape of one pixel: with 5 : 6, 320x200 is shown as 1600 to 1200, which
    // is 4:3.
    int pictureWidth, pictureHeight, across, down, outputWidth, outputHeight;
    WINDOWLAYOUTOPTIONS options;
    WINDOWLAYOUT expected;
  };
  // smooth keeps the defaults, so the other rows show what each changed option does.
  WINDOWLAYOUTOPTIONS smooth, whole, square, limited;
  whole.wholeFactorsOnly = true;
  square.squarePixels = true;
  limited.maxTextureWidth = limited.maxTextureHeight = 4096;
  // The expected values run xFactor, yFactor, x, y, width, height, linearPass. In 1000x700 the
  // height limits the fit: 700 * 4 / 3 gives 933 across, (1000 - 933) / 2 gives x = 33, and the
  // factors round down, 933 / 320 to 2 and 700 / 200 to 3. With the 4096 texture limit, 1024x768
  // could go eight times into 8192x6144 but stops at 4096 / 1024 = 4 and 4096 / 768 = 5.
  const Case cases[] = {
      {"320x200 at 4:3 fills 640x480: twice, the 1.2 left to the linear pass",
       320,
       200,
       5,
       6,
       640,
       480,
       smooth,
       {2, 2, 0, 0, 640, 480, true}},
      {"5 x 6 is 4:3 exactly: no linear pass",
       320,
       200,
       5,
       6,
       1600,
       1200,
       smooth,
       {5, 6, 0, 0, 1600, 1200, false}},
      {"a wide window: 4:3 centred between black borders",
       320,
       200,
       5,
       6,
       1000,
       700,
       smooth,
       {2, 3, 33, 0, 933, 700, true}},
      {"a tall window", 320, 200, 5, 6, 640, 1000, smooth, {2, 2, 0, 260, 640, 480, true}},
      {"640x400 is 4:3 too", 640, 400, 5, 6, 1280, 960, smooth, {2, 2, 0, 0, 1280, 960, true}},
      {"square pixels asked for", 320, 200, 5, 6, 960, 600, square, {3, 3, 0, 0, 960, 600, false}},
      {"square pixels of their own", 640, 480, 1, 1, 1300, 1000, smooth, {2, 2, 0, 12, 1300, 975, true}},
      {"whole factors only: as large as fits, centred",
       640,
       480,
       1,
       1,
       1300,
       1000,
       whole,
       {2, 2, 10, 20, 1280, 960, false}},
      {"whole factors only: the nearest whole height for 5 : 6",
       320,
       200,
       5,
       6,
       1920,
       1440,
       whole,
       {6, 7, 0, 20, 1920, 1400, false}},
      {"whole factors only at 4:3 exactly",
       320,
       200,
       5,
       6,
       1600,
       1200,
       whole,
       {5, 6, 0, 0, 1600, 1200, false}},
      {"whole factors only: twice across is twice down",
       320,
       200,
       5,
       6,
       700,
       500,
       whole,
       {2, 2, 30, 50, 640, 400, false}},
      {"whole factors only, window smaller than the picture: cropped, centred",
       640,
       480,
       1,
       1,
       500,
       400,
       whole,
       {1, 1, -70, -40, 640, 480, false}},
      {"a window smaller than the picture: scaled down",
       640,
       480,
       1,
       1,
       320,
       240,
       smooth,
       {1, 1, 0, 0, 320, 240, true}},
      {"the renderer's largest texture bounds the factors",
       1024,
       768,
       1,
       1,
       8192,
       6144,
       limited,
       {4, 5, 0, 0, 8192, 6144, true}},
  };
  for (const Case& c : cases) {
    WINDOWLAYOUT l = LayOutPicture(c.pictureWidth, c.pictureHeight, c.across, c.down, c.outputWidth,
                                   c.outputHeight, c.options);
    const WINDOWLAYOUT& e = c.expected;
    EXPECT_EQ(l.xFactor, e.xFactor) << c.what;
    EXPECT_EQ(l.yFactor, e.yFactor) << c.what;
    EXPECT_EQ(l.x, e.x) << c.what;
    EXPECT_EQ(l.y, e.y) << c.what;
    EXPECT_EQ(l.width, e.width) << c.what;
    EXPECT_EQ(l.height, e.height) << c.what;
    // The linear pass is wanted just when factor times picture size misses the fitted size, as 2 *
    // 200 = 400 misses 480.
    EXPECT_EQ(l.linearPass, e.linearPass) << c.what;
  }
  // Nothing to show, or nowhere to show it.
  WINDOWLAYOUT none = LayOutPicture(320, 200, 5, 6, 0, 480, smooth);
  // Width 0 is how a layout says there is nothing to draw.
  EXPECT_EQ(none.width, 0);
  none = LayOutPicture(0, 0, 1, 1, 640, 480, smooth);
  EXPECT_EQ(none.width, 0);
}

// The width is the picture's times the scale, and the height is stretched by down / across:
// 320x200 at 3 opens at 960 by 600 * 6 / 5 = 720. With whole factors the stretch is rounded to a
// whole number of rows first: 3 * 6 / 5 = 3.6 becomes 4, so the height is 800.
TEST(WindowLayout, OpeningSizesAndTheScaleThatFits) {
  struct Case {
    int width, height, across, down, scale;
    bool whole, square;
    int windowWidth, windowHeight;
  };
  const Case cases[] = {
      {320, 200, 5, 6, 1, false, false, 320, 240},  {320, 200, 5, 6, 2, false, false, 640, 480},
      {320, 200, 5, 6, 3, false, false, 960, 720},  {640, 400, 5, 6, 1, false, false, 640, 480},
      {640, 480, 1, 1, 2, false, false, 1280, 960}, {1024, 768, 1, 1, 1, false, false, 1024, 768},
      {320, 200, 5, 6, 3, false, true, 960, 600},   {320, 200, 5, 6, 5, true, false, 1600, 1200},
      {320, 200, 5, 6, 2, true, false, 640, 400},   {320, 200, 5, 6, 3, true, false, 960, 800},
      {320, 200, 5, 6, 0, false, false, 320, 240}, // below 1 counts as 1
  };
  for (const Case& c : cases) {
    WINDOWLAYOUTOPTIONS options;
    options.wholeFactorsOnly = c.whole;
    options.squarePixels = c.square;
    int w = 0, h = 0;
    InitialWindowSize(c.width, c.height, c.across, c.down, c.scale, options, w, h);
    EXPECT_EQ(w, c.windowWidth) << c.width << "x" << c.height << " at " << c.scale;
    EXPECT_EQ(h, c.windowHeight) << c.width << "x" << c.height << " at " << c.scale;
  }
  WINDOWLAYOUTOPTIONS smooth;
  EXPECT_EQ(FittingScale(320, 200, 5, 6, smooth, 1728, 936), 3); // 960x720 fits, 1280x960 does not
  // Four times is 2560x1920; five times would need 2400 rows.
  EXPECT_EQ(FittingScale(640, 480, 1, 1, smooth, 3840, 2160), 4);
  EXPECT_EQ(FittingScale(1024, 768, 1, 1, smooth, 800, 600), 1); // never below 1
}

TEST(WindowPicture, ColoursThroughMaskAndDacReplicated) {
  MONITORPICTURE p;
  p.kind = PCDISPLAYKIND::GRAPHICS;
  p.width = 3;
  p.height = 2;
  p.pixels = {0, 1, 2, 3, 0x81, 0xFF};
  p.pixelMask = 0x7F; // 81h shows entry 1, FFh entry 7Fh
  // Red rises, green runs 20 ahead and blue falls, so the entries compared below differ in colour
  // and swapped channels would show.
  for (int i = 0; i < 256; ++i) {
    p.dac[i * 3 + 0] = static_cast<uint8_t>(i & 0x3F);
    p.dac[i * 3 + 1] = static_cast<uint8_t>((i + 20) & 0x3F);
    p.dac[i * 3 + 2] = static_cast<uint8_t>(63 - (i & 0x3F));
  }
  p.dac[0] = 63; // 6-bit 63 is 8-bit 255
  // The expected colour comes from ColorOf on a copy with the mask fully open, which leaves p's
  // own mask in place for ExpandPicture.
  auto colour = [&](int entry) {
    uint8_t rgb[3];
    MONITORPICTURE probe = p;
    probe.pixelMask = 0xFF;
    probe.ColorOf(static_cast<uint8_t>(entry), rgb);
    // Opaque alpha in the top byte, then red, green and blue.
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  };
  EXPECT_EQ(colour(0) >> 16 & 0xFF, 255u);
  std::vector<uint32_t> out;
  ExpandPicture(p, 2, 3, out);
  ASSERT_EQ(out.size(), 6u * 6u);
  const uint32_t c0 = colour(0), c1 = colour(1), c2 = colour(2), c3 = colour(3), c7f = colour(0x7F);
  const std::vector<uint32_t> row0 = {c0, c0, c1, c1, c2, c2};
  const std::vector<uint32_t> row1 = {c3, c3, c1, c1, c7f, c7f};
  // Three output rows for each picture row: 0 to 2 repeat the first, 3 to 5 the second.
  for (int y = 0; y < 6; ++y)
    EXPECT_EQ(std::vector<uint32_t>(out.begin() + y * 6, out.begin() + y * 6 + 6), y < 3 ? row0 : row1) << y;

  // A text screen, or a picture short of pixels, is black.
  MONITORPICTURE text;
  // The vector still holds the 36 colours from before, so the call must replace them with one
  // black pixel for each of the 80x25 cells.
  ExpandPicture(text, 1, 1, out);
  EXPECT_EQ(out, std::vector<uint32_t>(80 * 25, 0xFF000000u));
  // Four pixels where 3x2 needs six: the whole picture turns black, even the part that has data,
  // and the output keeps its full size.
  p.pixels.resize(4);
  ExpandPicture(p, 1, 1, out);
  EXPECT_EQ(out, std::vector<uint32_t>(6, 0xFF000000u));
}
