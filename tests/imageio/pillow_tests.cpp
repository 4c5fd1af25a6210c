// Files written by SaveImage decode in Pillow (Debian's python3-pil, run by
// Debian's own interpreter) to the same pixels and palette.
#include <gtest/gtest.h>

#include "graphics/grafix.h"
#include "tests/imageio/imagetestsupport.h"

using namespace imagetest;

namespace {

// For each file: NAME.pil gets 768 palette bytes (Pillow's palette, padded
// with zeros) and the indices, top row first; the mode and size are printed.
const char* DECODE = R"(
import sys
from PIL import Image
for name in sys.argv[1:]:
    with Image.open(name) as im:
        im.load()
        palette = bytes(im.getpalette() or [])[:768]
        with open(name + '.pil', 'wb') as out:
            out.write(palette + bytes(768 - len(palette)) + im.tobytes())
        print(name, im.format, im.mode, im.size[0], im.size[1], len(palette))
)";

} // namespace

// Works in two passes around one run of the interpreter: first every picture is saved in every
// format, then Python decodes the whole list, and then each decode is compared with a freshly made
// copy of its picture.
TEST(PillowReadsOurFiles, SamePixelsAndPalette) {
  std::string why;
  if (!testsupport::HavePillow(why))
    GTEST_SKIP() << why;
  struct Picture {
    const char* name;
    int width, height;
    std::function<int(int, int)> rule;
  };
  // The rules aim at the encoders. "odd" runs from BEh to C6h and so crosses the PCX run limit at
  // C0h, "values" has all 256 indices in each row because 7 is odd, and the 150 equal pixels of
  // "runs" need more than one PCX run.
  const Picture pictures[] = {
      {"one", 1, 1, [](int, int) { return 0xC8; }},
      {"odd", 3, 7, [](int x, int y) { return 0xBE + x + y; }},
      {"values", 256, 3, [](int x, int y) { return (x * 7 + y) & 0xFF; }},
      {"runs", 201, 2, [](int x, int) { return x < 150 ? 5 : 0xC0; }},
      {"noise", 319, 200,
       [](int x, int y) { return static_cast<int>((x * 2654435761u + y * 40503u) >> 13) & 0xFF; }},
      {"sparse", 97, 41, [](int x, int y) { return (x / 9 + y / 5) % 3 == 0 ? 200 : 1; }},
  };
  RGBPALETTE palette;
  MakePalette(palette);
  const struct {
    int type;
    const char* extension;
    const char* format;
  } formats[] = {{IMAGEFILE_BMP, "bmp", "BMP"}, {IMAGEFILE_PCX, "pcx", "PCX"}, {IMAGEFILE_GIF, "gif", "GIF"}};
  // With -c the script sees the paths from sys.argv[1] on, so they are appended after the code.
  std::vector<std::string> args = {"-c", DECODE};
  for (const auto& p : pictures)
    for (const auto& f : formats) {
      IMAGE image;
      MakeImage(image, p.width, p.height, p.rule);
      std::string path = testsupport::TempPath(std::string("pillow-") + p.name + "." + f.extension);
      ASSERT_EQ(grafix.SaveImage(path.c_str(), &image, f.type, 0, 0, p.width, p.height, &palette), 1) << path;
      args.push_back(path);
    }
  auto run = testsupport::RunProgram(testsupport::DEBIAN_PYTHON, args);
  ASSERT_EQ(run.status, 0) << run.error;
  for (const auto& p : pictures)
    for (const auto& f : formats) {
      SCOPED_TRACE(testing::Message() << p.name << "." << f.extension);
      IMAGE image;
      MakeImage(image, p.width, p.height, p.rule);
      // Must be built exactly as in the first loop, because the script prints the path it was
      // given and names its output after it.
      std::string path = testsupport::TempPath(std::string("pillow-") + p.name + "." + f.extension);
      // The 768 at the end requires a full palette, so the script's zero padding cannot hide
      // missing entries.
      std::string line =
          path + " " + f.format + " P " + std::to_string(p.width) + " " + std::to_string(p.height) + " 768\n";
      EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
      std::string decoded = testsupport::ReadFile(path + ".pil");
      // One byte per pixel follows the palette.
      ASSERT_EQ(decoded.size(), 768u + static_cast<size_t>(p.width * p.height));
      EXPECT_TRUE(decoded.substr(0, 768) == PaletteBytes(palette)) << "palette differs";
      EXPECT_TRUE(decoded.substr(768) == Indices(image)) << "pixels differ";
    }
}
