// SaveScreenshot: numbered paletted PNG files that overwrite nothing.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "host/screenshotfile.h"
#include "tests/host/pngread.h"
#include "tests/support/testsupport.h"

// Saves one 4x2 picture twice into a folder where numbers 1 and 3 are taken, so the names must
// fill the gap at 2 and then step over 3 to 4. The first saved file is read back for its size,
// pixel indices and palette. The failing calls come last: they return an empty name and leave the
// reason in the error string.
TEST(Screenshot, NumberedPalettedPngsThatOverwriteNothing) {
  std::string folder = testsupport::TempPath("screenshots");
  std::filesystem::create_directories(folder);
  testsupport::WriteFile(folder + "/demo-0001.png", "not ours");
  testsupport::WriteFile(folder + "/demo-0003.png", "not ours either");
  MONITORPICTURE p;
  p.kind = PCDISPLAYKIND::GRAPHICS;
  p.width = 4;
  p.height = 2;
  p.pixels = {0, 1, 2, 3, 4, 5, 6, 7};
  // Green of entry 5, at 3 * 5 + 1 = 16; the 6-bit maximum 63 must come back as 255.
  p.dac[3 * 5 + 1] = 63;
  std::string error;
  EXPECT_EQ(SaveScreenshot(p, folder, "demo", error), folder + "/demo-0002.png") << error;
  EXPECT_EQ(SaveScreenshot(p, folder, "demo", error), folder + "/demo-0004.png") << error;
  EXPECT_EQ(testsupport::ReadFile(folder + "/demo-0001.png"), "not ours");
  EXPECT_EQ(testsupport::ReadFile(folder + "/demo-0003.png"), "not ours either");
  PNGPICTURE shot = ReadPng(folder + "/demo-0002.png");
  ASSERT_TRUE(shot.ok);
  EXPECT_EQ(shot.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(shot.width, 4);
  EXPECT_EQ(shot.height, 2);
  EXPECT_EQ(shot.At(1, 1), 5);
  EXPECT_EQ(shot.palette[5], (std::array<uint8_t, 3>{0, 255, 0}));

  MONITORPICTURE text;
  // A default picture is a text screen.
  EXPECT_EQ(SaveScreenshot(text, folder, "demo", error), "");
  EXPECT_NE(error.find("text mode"), std::string::npos);
  EXPECT_EQ(SaveScreenshot(p, folder + "/missing", "demo", error), "");
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder + "/demo-0005.png"));
}
