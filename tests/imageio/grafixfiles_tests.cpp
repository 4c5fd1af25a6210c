// The graphics system's image file dispatch: file types, error codes,
// clipping to the viewport, and round trips through every format.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/grafix.h"
#include "tests/imageio/imagetestsupport.h"

using namespace imagetest;

// One byte 0Ah is enough for PCX and two letters for BMP, while GIF needs all six characters with
// version 87a or 89a. A file shorter than its signature is unknown, and so is an empty one.
TEST(ImageFileType, FirstBytes) {
  struct Case {
    std::string bytes;
    int type;
  };
  // The second PCX string is split in two because B is a hex digit and would otherwise be read as
  // part of the escape.
  const Case cases[] = {
      {Bytes({0x0A}), IMAGEFILE_PCX},
      {"\x0A"
       "BMGIF89a",
       IMAGEFILE_PCX},
      {"BM", IMAGEFILE_BMP},
      {"BMxxxx", IMAGEFILE_BMP},
      {"GIF87a", IMAGEFILE_GIF},
      {"GIF89a...", IMAGEFILE_GIF},
      {"GIF88a", IMAGEFILE_UNKNOWN},
      {"GIF8", IMAGEFILE_UNKNOWN},
      {"B", IMAGEFILE_UNKNOWN},
      {"", IMAGEFILE_UNKNOWN},
      {"\x89PNG", IMAGEFILE_UNKNOWN},
  };
  for (const Case& c : cases) {
    std::string path = testsupport::WriteFile(testsupport::TempPath("type.bin"), c.bytes);
    FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
    EXPECT_EQ(grafix.GetImageFileType(file), c.type) << c.bytes;
    fileSystem.Close(file);
  }
}

TEST(ImageFileDispatch, LoadFailuresRecordTheirCause) {
  IMAGE image;
  RGBPALETTE palette;
  // Cleared once only: the three expected codes differ from each other, so one left over from an
  // earlier load can't satisfy a later check.
  errorHandler.SetError(ERROR_NONE);
  EXPECT_EQ(grafix.LoadImage(testsupport::TempPath("missing.bmp").c_str(), &image, &palette), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_FILE);
  std::string unknown = testsupport::WriteFile(testsupport::TempPath("unknown.img"), "not an image");
  EXPECT_EQ(grafix.LoadImage(unknown.c_str(), &image, &palette), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_MEMORY);
  // The six signature characters are complete, so the file goes to the GIF decoder, which then
  // finds one byte where the screen header should be.
  std::string broken = testsupport::WriteFile(testsupport::TempPath("broken.gif"), "GIF89a\x01");
  EXPECT_EQ(grafix.LoadImage(broken.c_str(), &image, &palette), 0);
  EXPECT_EQ(errorHandler.GetError(), ERROR_INVALID);
  EXPECT_FALSE(image.IsCreated());
}

// A failed save leaves what was there: no new file, an old one unchanged.
TEST(ImageFileDispatch, SaveWithAnUnknownTypeLeavesTheTargetAsItWas) {
  IMAGE image;
  MakeImage(image, 2, 2, [](int x, int) { return x; });
  RGBPALETTE palette;
  MakePalette(palette);
  // A directory of its own lets the last check notice any extra file that a failed save leaves
  // beside the target.
  std::string dir = testsupport::FreshDir("type4");
  std::string path = dir + "/type4.img";
  EXPECT_EQ(grafix.SaveImage(path.c_str(), &image, 4, 0, 0, 2, 2, &palette), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  testsupport::WriteFile(path, "old picture");
  EXPECT_EQ(grafix.SaveImage(path.c_str(), &image, 4, 0, 0, 2, 2, &palette), 0);
  EXPECT_EQ(testsupport::ReadFile(path), "old picture");
  EXPECT_EQ(testsupport::ListDir(dir), std::vector<std::string>{"type4.img"});
}

TEST(ImageFileDispatch, SavesWhatTheViewportLeaves) {
  IMAGE image;
  // The value tells where a pixel came from: 23 is column 3 of row 2.
  MakeImage(image, 6, 4, [](int x, int y) { return 10 * y + x; });
  image.SetViewPort(1, 1, 4, 2);
  RGBPALETTE palette;
  MakePalette(palette);
  for (int type : {IMAGEFILE_PCX, IMAGEFILE_GIF, IMAGEFILE_BMP}) {
    SCOPED_TRACE(type);
    std::string path = testsupport::TempPath("clipped." + std::to_string(type));
    // The request starts left of the image and reaches past its right and bottom edges. Columns 1
    // to 4 of rows 1 and 2 remain, so the file holds a 4 x 2 picture.
    ASSERT_EQ(grafix.SaveImage(path.c_str(), &image, type, -3, 0, 20, 20, &palette), 1);
    IMAGE back;
    ASSERT_EQ(grafix.LoadImage(path.c_str(), &back, nullptr), 1);
    EXPECT_EQ(Indices(back), Bytes({11, 12, 13, 14, 21, 22, 23, 24}));
    // Nothing left inside the viewport: nothing written.
    EXPECT_EQ(grafix.SaveImage(path.c_str(), &image, type, 5, 0, 1, 4, &palette), 0);
  }
}

TEST(ImageFileDispatch, RoundTripsInEveryFormat) {
  struct Picture {
    const char* what;
    int width, height;
    std::function<int(int, int)> rule;
  };
  // The values sit around C0h because PCX marks run counts from there on, so even a single C8h
  // needs a count byte. Width 3 needs row padding in BMP. Since 7 is odd, x * 7 meets all 256
  // values in a row. A run of 150 exceeds the 63 that one PCX count can hold and splits into 63,
  // 63 and 24.
  const Picture pictures[] = {
      {"1 x 1", 1, 1, [](int, int) { return 0xC8; }},
      {"odd width", 3, 7, [](int x, int y) { return 0xBE + x + y; }},
      {"every value", 256, 3, [](int x, int y) { return (x * 7 + y) & 0xFF; }},
      {"long runs", 200, 2, [](int x, int) { return x < 150 ? 5 : 0xC0; }},
      {"noise", 319, 200,
       [](int x, int y) { return static_cast<int>((x * 2654435761u + y * 40503u) >> 13) & 0xFF; }},
  };
  RGBPALETTE palette;
  MakePalette(palette);
  for (const Picture& p : pictures) {
    IMAGE image;
    MakeImage(image, p.width, p.height, p.rule);
    for (int type : {IMAGEFILE_PCX, IMAGEFILE_GIF, IMAGEFILE_BMP}) {
      SCOPED_TRACE(testing::Message() << p.what << ", type " << type);
      std::string path = testsupport::TempPath("roundtrip." + std::to_string(type));
      ASSERT_EQ(grafix.SaveImage(path.c_str(), &image, type, 0, 0, p.width, p.height, &palette), 1);
      // A fresh image and palette for each format, so data from an earlier load can't pass for
      // this one.
      IMAGE back;
      RGBPALETTE backPalette;
      ASSERT_EQ(grafix.LoadImage(path.c_str(), &back, &backPalette), 1);
      // The sizes are checked first because Indices joins the rows without marking where they end.
      ASSERT_EQ(back.GetWidth(), p.width);
      ASSERT_EQ(back.GetHeight(), p.height);
      // Comparing inside EXPECT_TRUE keeps up to 63800 raw bytes out of a failure message.
      EXPECT_TRUE(Indices(back) == Indices(image));
      EXPECT_TRUE(backPalette.IsIdentical(palette));
    }
  }
}
