// RGBPALETTE: distances, the nearest entry with ties, ramps, system colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/rgbpalette.h"

namespace {

void ExpectColor(const RGBPALETTE& p, int i, int r, int g, int b) {
  RGBCOLOR c = p.GetColor(i);
  EXPECT_EQ(c.red, r) << "entry " << i;
  EXPECT_EQ(c.green, g) << "entry " << i;
  EXPECT_EQ(c.blue, b) << "entry " << i;
}

// Gives the 256 entries one known value, so that a test can tell which ones a call has left alone.
RGBPALETTE Filled(uint8_t value) {
  RGBPALETTE p;
  std::memset(p.GetEntry(), value, PALETTE_BYTES);
  return p;
}

} // namespace

TEST(RgbPalette, DistanceIsEuclidean) {
  RGBPALETTE p = Filled(0);
  p.SetEntry(9, RGBCOLOR{3, 4, 12});
  // The squares 9 + 16 + 144 add up to 169, whose root is exactly 13.
  EXPECT_DOUBLE_EQ(p.GetColorDistance(RGBCOLOR{0, 0, 0}, 9), 13.0);
  EXPECT_DOUBLE_EQ(p.GetColorDistance(RGBCOLOR{255, 255, 255}, 0), std::sqrt(3.0 * 255 * 255));
  // An index outside 0 to 255 is infinitely far away, so it can't win a comparison with a real
  // entry.
  EXPECT_TRUE(std::isinf(p.GetColorDistance(RGBCOLOR{}, 256)));
  EXPECT_TRUE(std::isinf(p.GetColorDistance(RGBCOLOR{}, -1)));
}

TEST(RgbPalette, ClosestColorTakesTheLowestIndexOnTies) {
  RGBPALETTE p = Filled(200);
  p.SetEntry(3, RGBCOLOR{10, 10, 12});
  p.SetEntry(7, RGBCOLOR{10, 10, 12});
  p.SetEntry(20, RGBCOLOR{10, 10, 8}); // as far as 3 and 7, on the other side
  p.SetEntry(255, RGBCOLOR{0, 0, 0});
  // Entries 3, 7 and 20 are each at distance 2. An upward search must therefore replace its find
  // only for a smaller distance, not for an equal one.
  EXPECT_EQ(p.GetClosestColor(RGBCOLOR{10, 10, 10}), 3);
  EXPECT_EQ(p.GetRGB(10, 10, 10), 3);
  // One step lower in blue breaks the tie: entry 20 is 1 away, entries 3 and 7 are 5 away.
  EXPECT_EQ(p.GetRGB(10, 10, 7), 20);
  // The nearest entry is the last one, so a search that stopped at 254 would fail here.
  EXPECT_EQ(p.GetRGB(0, 0, 1), 255);
  EXPECT_EQ(p.GetRGB(200, 200, 200), 0); // every other entry
  EXPECT_EQ(p.GetIndex(77), 77);
}

TEST(RgbPalette, IsIdenticalComparesEveryByte) {
  RGBPALETTE a = Filled(1), b = Filled(1);
  EXPECT_EQ(a.IsIdentical(b), 1);
  // The last of the 768 bytes, which a comparison one byte short would miss.
  b.GetEntry()[767] = 2;
  EXPECT_EQ(a.IsIdentical(&b), 0);
  EXPECT_EQ(a.IsIdentical(nullptr), 0);
}

TEST(RgbPalette, ColorScaleOfWhiteIsAGreyRamp) {
  RGBPALETTE p = Filled(9);
  p.SetColorScale(RGBCOLOR{255, 255, 255}, 0, 255, 0.0f, 100.0f);
  ExpectColor(p, 0, 0, 0, 0);
  int previous = 0;
  for (int i = 1; i < 256; ++i) {
    RGBCOLOR c = p.GetColor(i);
    EXPECT_EQ(c.red, c.green);
    EXPECT_EQ(c.red, c.blue);
    EXPECT_GE(c.red - previous, 0) << i;
    // Scaling may cut a value down by one, so neighbours can differ by 0 or 2 instead of 1; the
    // ramp must still not fall.
    EXPECT_LE(c.red - previous, 2) << i;
    EXPECT_LE(std::abs(c.red - i), 1) << i;
    previous = c.red;
  }
}

TEST(RgbPalette, ColorScaleAboveFullBrightnessMovesTowardWhite) {
  RGBPALETTE p = Filled(9);
  // f: 0.5, 1.0, 1.5, 2.0 on entries 10..13.
  p.SetColorScale(RGBCOLOR{200, 0, 100}, 10, 13, 50.0f, 200.0f);
  ExpectColor(p, 9, 9, 9, 9);
  ExpectColor(p, 10, 100, 0, 50);
  ExpectColor(p, 11, 200, 0, 100);
  // At 1.5, red 200 would be 300 and is held at 255, and blue 100 becomes 150. Green is 0, which
  // no factor can raise, so it gets 255 * 0.5 = 127 instead.
  ExpectColor(p, 12, 255, 127, 150);
  ExpectColor(p, 13, 255, 255, 200);
  ExpectColor(p, 14, 9, 9, 9);
}

TEST(RgbPalette, ColorScaleRangeLimits) {
  RGBPALETTE p = Filled(9);
  // A single entry has no span to spread the percentages over. It takes the colour itself, where
  // the starting 0 percent would have made it black.
  p.SetColorScale(RGBCOLOR{1, 2, 3}, 40, 40, 0.0f, 100.0f); // one entry: the colour
  ExpectColor(p, 40, 1, 2, 3);
  p.SetColorScale(RGBCOLOR{1, 2, 3}, 50, 49, 0.0f, 100.0f); // empty range
  ExpectColor(p, 49, 9, 9, 9);
  ExpectColor(p, 50, 9, 9, 9);
  // Equal percentages give the same colour at every position, so the result doesn't depend on
  // where the range is cut.
  p.SetColorScale(RGBCOLOR{100, 100, 100}, -10, 300, 100.0f, 100.0f); // limited to 0..255
  ExpectColor(p, 0, 100, 100, 100);
  ExpectColor(p, 255, 100, 100, 100);
  // The negative start is held at 0 and the huge end at 255; stored in a byte unchecked, they
  // would wrap to some other shade.
  p.SetColorScale(RGBCOLOR{100, 100, 100}, 0, 1, -50.0f, 1e9f); // no wrap at either end
  ExpectColor(p, 0, 0, 0, 0);
  ExpectColor(p, 1, 255, 255, 255);
}

TEST(RgbPalette, WindowsPaletteSetsOnlyTheTwentyReservedEntries) {
  RGBPALETTE p = Filled(77);
  p.SetWindowsPalette();
  ExpectColor(p, 0, 0, 0, 0);
  ExpectColor(p, 1, 128, 0, 0);
  ExpectColor(p, 8, 192, 220, 192);
  ExpectColor(p, 9, 166, 202, 240);
  // Entries 10 and 245 are the outermost of the unreserved middle; the twenty reserved ones are 0
  // to 9 and 246 to 255.
  ExpectColor(p, 10, 77, 77, 77);
  ExpectColor(p, 245, 77, 77, 77);
  ExpectColor(p, 246, 255, 251, 240);
  ExpectColor(p, 247, 160, 160, 164);
  ExpectColor(p, 254, 0, 255, 255);
  ExpectColor(p, 255, 255, 255, 255);
}
