// The VGA and VESA drivers against the emulated PC: mode sets and refusals,
// screen fills, bank placement, palette round trip, copies and primitives.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "graphics/screenmode.h"
#include "graphics/vesadriver.h"
#include "graphics/vgadriver.h"
#include "tests/support/pcfixture.h"

namespace {

using DisplayDriver = PCTEST;

// A pixel value that differs from its neighbours in both directions.
uint8_t Pattern(int x, int y) {
  // Values run from 1 to 251, so a zero byte in video memory means that no pixel was written
  // there. One column to the right adds 7 and one row down adds 13, modulo 251: Pattern(0, 0) is 1
  // and Pattern(36, 0) is 1 + 252 % 251 = 2.
  return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 251);
}

void Fill(IMAGE& image, int w, int h) {
  ASSERT_EQ(image.Create(IMAGE_FORMAT_8BIT, w, h), 1);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = image.SetOffset(0, y);
    for (int x = 0; x < w; ++x)
      row[x] = Pattern(x, y);
  }
}

int CountNonZero(const uint8_t* bytes, size_t n) {
  int count = 0;
  for (size_t i = 0; i < n; ++i)
    count += bytes[i] != 0;
  return count;
}

} // namespace

TEST_F(DisplayDriver, VgaMode13hSizeAndClearFillsExactlyTheScreen) {
  VGADRIVER vga;
  int mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  EXPECT_EQ(vga.GetWidth(1), 320);
  EXPECT_EQ(vga.GetHeight(1), 200);
  EXPECT_EQ(pc.VideoBios().State().mode.number, 0x13);
  uint8_t* vram = pc.Video().Data();
  // Byte 64000 is the first one past 320 * 200 pixels. Its own marker would be overwritten by a
  // clear that ran one byte too far.
  vram[64000] = 0x55;
  vga.Clear(1, 7);
  for (int i = 0; i < 64000; ++i)
    ASSERT_EQ(vram[i], 7) << i;
  EXPECT_EQ(vram[64000], 0x55);
  vga.Reset();
  EXPECT_EQ(vga.GetWidth(1), 80);
  EXPECT_EQ(vga.GetHeight(1), 25);
  EXPECT_EQ(pc.VideoBios().State().mode.number, 0x03);
  // The earlier clear may have left a 7 here, which would look the same as a second write of 7, so
  // the byte is zeroed first.
  vram[0] = 0;
  vga.Clear(1, 7); // nothing outside mode 13h
  EXPECT_EQ(vram[0], 0);
}

TEST_F(DisplayDriver, SetUpRefusesWhatItCannotDrive) {
  VGADRIVER vga;
  VESADRIVER vesa;
  // Mode 3 belongs to the VESA driver, and the other two values lie just outside either end of the
  // valid mode numbers.
  int vesaMode = 3, outside = SCREEN_MODE_COUNT, negative = -1;
  EXPECT_EQ(vga.SetUp(nullptr), 0);
  EXPECT_EQ(vga.SetUp(&vesaMode), 0);
  EXPECT_EQ(vga.SetUp(&outside), 0);
  EXPECT_EQ(vesa.SetUp(&negative), 0);
  EXPECT_EQ(vesa.SetUp(&outside), 0);
  EXPECT_EQ(pc.VideoBios().State().mode.number, 0x03);
}

TEST_F(DisplayDriver, RefusedVbeCallsMakeSetUpFail) {
  struct Case {
    const char* what;
    PCCONFIG card;
    int mode;
  };
  // The first two cards have 524288 bytes. 1024 * 768 needs 786432, so the mode itself does not
  // fit. 800 * 600 needs 480000 and fits, but rows stretched to 1024 bytes need 614400, so the
  // later row length call fails.
  const Case cases[] = {
      {"1024 x 768 on 512 KB (mode set)", {512 * 1024, true}, 5},
      {"800 x 600 with 1024-byte rows on 512 KB (row length)", {512 * 1024, true}, 4},
      {"no VESA functions", {256 * 1024, false}, 3},
  };
  for (const Case& c : cases) {
    // The machine is replaced before the driver is made, and the driver goes out of scope at the
    // end of the pass, before the next replacement.
    Fresh(c.card);
    VESADRIVER vesa;
    int mode = c.mode;
    EXPECT_EQ(vesa.SetUp(&mode), 0) << c.what;
  }
  Fresh(PCCONFIG{512 * 1024, true});
  VESADRIVER vesa;
  // 480 * 1024 is 491520 bytes, so the card size that refused modes 4 and 5 accepts this one.
  int mode = 3; // 480 rows of 1024 bytes fit
  EXPECT_EQ(vesa.SetUp(&mode), 1);
}

TEST_F(DisplayDriver, VesaPixelLandsInTheBankOfItsRow) {
  VESADRIVER vesa;
  int mode = 3;
  ASSERT_EQ(vesa.SetUp(&mode), 1);
  EXPECT_EQ(vesa.GetWidth(1), 640);
  EXPECT_EQ(vesa.GetHeight(1), 480);
  EXPECT_EQ(vesa.GetRowSize(), 1024);
  // Rows are 1024 bytes apart although 640 are visible, so row 64 starts at 64 * 1024 = 65536, the
  // first byte of bank 1. The pixel is checked both through the window at 0xA0000 and at its place
  // in video memory.
  vesa.DrawPixel(1, 10, 64, 9);
  EXPECT_EQ(pc.Video().Bank(), 1u);
  EXPECT_EQ(*pc.Linear(0xA0000 + 10), 9);
  EXPECT_EQ(pc.Video().Data()[0x10000 + 10], 9);
  // Column 640 would still fall inside the 1024 bytes of row 0, and row 480 inside video memory,
  // so a missed clip would not be visible on the screen. The count over the whole memory reveals
  // it.
  vesa.DrawPixel(1, 640, 0, 9); // off the screen
  vesa.DrawPixel(1, 0, 480, 9);
  EXPECT_EQ(CountNonZero(pc.Video().Data(), pc.Video().Size()), 1);
}

TEST_F(DisplayDriver, VesaClearFillsTheVisiblePartOfEveryRow) {
  VESADRIVER vesa;
  int mode = 4;
  ASSERT_EQ(vesa.SetUp(&mode), 1);
  vesa.Clear(1, 3);
  const uint8_t* vram = pc.Video().Data();
  // Mode 4 shows 800 of the 1024 bytes in a row. The exact count of 480000 means that the 224
  // bytes after the visible part stay zero.
  EXPECT_EQ(CountNonZero(vram, pc.Video().Size()), 800 * 600);
  EXPECT_EQ(vram[599 * 1024 + 799], 3);
  EXPECT_EQ(vram[599 * 1024 + 800], 0);
}

TEST_F(DisplayDriver, UnscaledVesaCopyMovesToTheNextBankEverySixtyFourRows) {
  VESADRIVER vesa;
  int mode = 3;
  ASSERT_EQ(vesa.SetUp(&mode), 1);
  IMAGE image;
  Fill(image, 640, 480);
  uint64_t before = pc.VideoBios().BankSwitches();
  vesa.DisplayImage(&image, 0, 0, 640, 480, 1, 0, 0, 640, 480);
  // The start bank, then one switch after rows 63, 127, ..., 447.
  EXPECT_EQ(pc.VideoBios().BankSwitches() - before, 8u);
  const uint8_t* vram = pc.Video().Data();
  // Columns go up in steps of 71 and end at 9 * 71 = 639, so both edges of the screen are sampled.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; x += 71)
      ASSERT_EQ(vram[y * 1024 + x], Pattern(x, y)) << x << "," << y;
  EXPECT_EQ(pc.FramesShown(), 1u);
}

// Whole rows go a bank's worth at a time: every byte lands on its row, a
// block starting and ending inside banks included, and the rows around it
// keep what they held.
TEST_F(DisplayDriver, WholeRowCopiesFillEachBankInOneBlock) {
  VESADRIVER vesa;
  int mode = 5;
  ASSERT_EQ(vesa.SetUp(&mode), 1);
  ASSERT_EQ(vesa.GetWidth(1), 1024);
  IMAGE image;
  Fill(image, 1024, 768);
  uint64_t before = pc.VideoBios().BankSwitches();
  vesa.DisplayImage(&image, 0, 0, 1024, 768, 1, 0, 0, 1024, 768);
  EXPECT_EQ(pc.VideoBios().BankSwitches() - before, 12u);
  const uint8_t* vram = pc.Video().Data();
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; x += 37)
      ASSERT_EQ(vram[y * 1024 + x], Pattern(x, y)) << x << "," << y;
  // A block never runs past its bank: 65 rows take two.
  IMAGE rows;
  Fill(rows, 1024, 65);
  before = pc.VideoBios().BankSwitches();
  vesa.DisplayImage(&rows, 0, 0, 1024, 65, 1, 0, 0, 1024, 65);
  EXPECT_EQ(pc.VideoBios().BankSwitches() - before, 2u);
  vesa.Clear(1, 0);
  IMAGE band;
  Fill(band, 1024, 100);
  // Rows 40 to 139 touch three banks: the last 24 rows of bank 0, the 64 rows of bank 1 and the
  // first 12 rows of bank 2. The clear before it makes the surrounding rows 0, so a misplaced
  // block shows on either side.
  vesa.DisplayImage(&band, 0, 0, 1024, 100, 1, 0, 40, 1024, 100);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; x += 53)
      ASSERT_EQ(vram[y * 1024 + x], y >= 40 && y < 140 ? Pattern(x, y - 40) : 0) << x << "," << y;
  VGADRIVER vga;
  mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  Fill(image, 320, 200);
  vga.DisplayImage(&image, 0, 0, 320, 200, 1, 0, 0, 320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(vram[y * 320 + x], Pattern(x, y)) << x << "," << y;
}

TEST_F(DisplayDriver, PaletteRoundTripLosesTheLowTwoBits) {
  VGADRIVER vga;
  int mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  RGBPALETTE palette;
  // Going to the DAC drops the low two bits and coming back multiplies by 4: 255 becomes 63 and
  // returns as 252, 128 becomes 32 and returns as 128, 3 becomes 0. Multiples of 4, as in entry
  // 255, survive unchanged.
  palette.SetEntry(200, RGBCOLOR{255, 128, 3});
  palette.SetEntry(255, RGBCOLOR{4, 8, 252});
  vga.SetPalette(1, &palette);
  std::array<uint8_t, 768> dac{};
  uint8_t mask = 0;
  pc.Dac().Read(dac, mask);
  EXPECT_EQ(dac[600], 63);
  EXPECT_EQ(dac[601], 32);
  EXPECT_EQ(dac[602], 0);
  EXPECT_EQ(mask, 0xFF);
  RGBPALETTE back;
  vga.GetPalette(1, &back);
  EXPECT_EQ(back.GetColor(200).red, 252);
  EXPECT_EQ(back.GetColor(200).green, 128);
  EXPECT_EQ(back.GetColor(200).blue, 0);
  EXPECT_EQ(back.GetColor(255).red, 4);
  EXPECT_EQ(back.GetColor(255).blue, 252);
  vga.SetPalette(1, nullptr);
  vga.GetPalette(1, nullptr);
}

TEST_F(DisplayDriver, VgaScaledCopyDoublesRowsAndColumns) {
  VGADRIVER vga;
  int mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  // Both axes are scaled by 2 / 1, so the 160 x 100 source covers the screen exactly: screen pixel
  // (319, 199) comes from (159, 99).
  vga.SetScaleFactor(2, 1, 2, 1);
  IMAGE image;
  Fill(image, 160, 100);
  vga.DisplayImage(&image, 0, 0, 160, 100, 1, 0, 0, 320, 200);
  const uint8_t* vram = pc.Video().Data();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(vram[y * 320 + x], Pattern(x / 2, y / 2)) << x << "," << y;
}

TEST_F(DisplayDriver, DisplayImageIgnoresOtherFormatsButStillShowsAFrame) {
  VGADRIVER vga;
  int mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  IMAGE wide;
  ASSERT_EQ(wide.Create(IMAGE_FORMAT_16BIT, 4, 4), 1);
  // A non-zero fill makes a wrongly copied pixel visible to the count below.
  wide.Clear(9);
  vga.DisplayImage(&wide, 0, 0, 4, 4, 1, 0, 0, 4, 4);
  EXPECT_EQ(CountNonZero(pc.Video().Data(), 64000), 0);
  EXPECT_EQ(pc.FramesShown(), 1u);
}

TEST_F(DisplayDriver, DrawHorizLineClipsColumnsAndPullsRowsAboveToRowZero) {
  VGADRIVER vga;
  int mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  const uint8_t* vram = pc.Video().Data();
  // The ends are given right to left and one lies off the screen, leaving columns 300 to 319, or
  // 20 pixels. Column 320 would be the first byte of row 11, hence the check there.
  vga.DrawHorizLine(1, 400, 300, 10, 5);
  for (int x = 0; x < 320; ++x)
    EXPECT_EQ(vram[10 * 320 + x], x >= 300 ? 5 : 0) << x;
  EXPECT_EQ(vram[11 * 320], 0);
  vga.DrawHorizLine(1, 2, 4, -5, 6);
  EXPECT_EQ(vram[2], 6);
  EXPECT_EQ(vram[4], 6);
  EXPECT_EQ(vram[5], 0);
  vga.DrawHorizLine(1, 2, 4, 200, 6);  // below: nothing
  // Unclipped, columns -9 to -1 of row 50 would land at the end of row 49, and columns 320 to 330
  // at the start of row 51. The final count of 20 + 3 rules out both.
  vga.DrawHorizLine(1, -9, -1, 50, 6); // left of the screen: nothing
  vga.DrawHorizLine(1, 320, 330, 50, 6);
  EXPECT_EQ(CountNonZero(vram, 64000), 20 + 3);
}

TEST_F(DisplayDriver, DrawLineFillsARowAndWalksTheMajorAxis) {
  VGADRIVER vga;
  int mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  const uint8_t* vram = pc.Video().Data();
  vga.DrawLine(1, 10, 0, 0, 0, 4); // endpoints right to left on one row
  for (int x = 0; x <= 11; ++x)
    EXPECT_EQ(vram[x], x <= 10 ? 4 : 0) << x;
  vga.Clear(1, 0);
  // x is the major axis here: one pixel for each of the five columns, while y moves down at
  // columns 2 and 4.
  vga.DrawLine(1, 0, 0, 4, 2, 8);
  const int expected[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
  for (const auto& p : expected)
    EXPECT_EQ(vram[p[1] * 320 + p[0]], 8) << p[0] << "," << p[1];
  EXPECT_EQ(CountNonZero(vram, 64000), 5);
  vga.Clear(1, 0);
  vga.DrawLine(1, 3, 10, 1, 0, 8); // steep, unordered: drawn downward anyway
  EXPECT_EQ(CountNonZero(vram, 64000), 11);
  EXPECT_EQ(vram[0 * 320 + 1], 8);
  EXPECT_EQ(vram[10 * 320 + 3], 8);
}

TEST_F(DisplayDriver, DriverPrimitivesNeverWriteOutsideTheScreen) {
  VGADRIVER vga;
  int mode = 1;
  ASSERT_EQ(vga.SetUp(&mode), 1);
  vga.DrawLine(1, -50, -10, 400, 300, 1);
  vga.FillRect(1, -5, -5, 1000, 1000, 2);
  vga.FillEllipse(1, 160, 100, 400, 300, 3);
  vga.DrawEllipse(1, 0, 0, 500, 500, 4);
  EXPECT_EQ(CountNonZero(pc.Video().Data() + 64000, pc.Video().Size() - 64000), 0);
  VESADRIVER vesa;
  int banked = 5;
  ASSERT_EQ(vesa.SetUp(&banked), 1);
  vesa.FillRect(1, -5, 700, 2000, 2000, 2);
  vesa.DrawLine(1, 1020, 760, 1100, 900, 1);
  const uint8_t* vram = pc.Video().Data();
  EXPECT_EQ(CountNonZero(vram + 768 * 1024, pc.Video().Size() - 768 * 1024), 0);
  // The line leaves the screen at the right edge near row 765 (760 + 3 * 140 / 80), so the corner
  // pixel keeps the 2 of the rectangle.
  EXPECT_EQ(vram[767 * 1024 + 1023], 2);
}

TEST_F(DisplayDriver, DetectVesaReadsTheControllerInformation) {
  VESADRIVER vesa;
  size_t selectors = pc.Dpmi().SelectorCount();
  EXPECT_EQ(vesa.DetectVESA(), 1);
  EXPECT_EQ(std::memcmp(vesa.GetInfoBlock(), "VESA", 4), 0);
  EXPECT_EQ(vesa.GetInfoBlock()[18], 128);         // 128 banks of 64 KB
  EXPECT_EQ(pc.Dpmi().SelectorCount(), selectors); // the DOS block is freed
  Fresh(PCCONFIG{256 * 1024, false});
  VESADRIVER plain;
  EXPECT_EQ(plain.DetectVESA(), 0);
}
