// RIFF and JASC palette files: exact bytes written, what loading changes,
// and the files that are refused without touching the palette.
#include <gtest/gtest.h>

#include "graphics/grafix.h"
#include "tests/imageio/imagetestsupport.h"

using namespace imagetest;

namespace {

// Saves palettes through the global grafix object and checks the bytes on disk, then feeds it
// hand-built files and checks which of the 768 palette bytes change. Riff() assembles the binary
// input, 24 header bytes and four bytes per entry, and leaves the kind and chunk names open so
// that a refusal case can spoil a single tag. The load cases fill the palette with a constant
// first, so a byte that was wrongly stored stands out. Each load case writes its own file right
// before loading it.
std::string Riff(int count, const std::string& kind = "PAL ", const std::string& chunk = "data") {
  std::string file = "RIFF";
  // The size leaves out the tag and the size field themselves. Kind, chunk name, chunk size and
  // the version and count pair take 4 bytes each, which makes 16, plus the entries: 80 for 16
  // entries, in a file of 88 bytes.
  PutLE(file, static_cast<uint32_t>(16 + 4 * count), 4);
  file += kind + chunk;
  PutLE(file, static_cast<uint32_t>(4 + 4 * count), 4);
  PutLE(file, 0x0300, 2);
  PutLE(file, static_cast<uint32_t>(count), 2);
  // The fourth byte is FFh while the expected bytes hold three per entry, so a loader that took it
  // for a colour would fail.
  for (int i = 0; i < count; ++i)
    file += Bytes({i + 1, i + 2, i + 3, 0xFF});
  return file;
}

} // namespace

TEST(PaletteFiles, RiffBytes) {
  RGBPALETTE palette;
  MakePalette(palette);
  std::string path = testsupport::TempPath("out.pal");
  ASSERT_EQ(grafix.SavePalette(path.c_str(), &palette, PALETTEFILE_RIFF), 1);
  std::string file = testsupport::ReadFile(path);
  // 24 + 256 * 4 bytes. The two sizes below follow from it: 1048 - 8 = 1040, and 4 + 1024 = 1028.
  ASSERT_EQ(file.size(), 1048u);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(GetLE(file, 4, 4), 1040u);
  EXPECT_EQ(file.substr(8, 8), "PAL data");
  EXPECT_EQ(GetLE(file, 16, 4), 1028u);
  EXPECT_EQ(GetLE(file, 20, 2), 0x0300u);
  EXPECT_EQ(GetLE(file, 22, 2), 256u);
  // Entry 40, for example, is 40, 215, 24, 0, because 40 * 7 = 280 leaves 24 in its low byte.
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(file.substr(24 + 4 * static_cast<size_t>(i), 4), Bytes({i, 255 - i, (i * 7) & 0xFF, 0})) << i;
}

TEST(PaletteFiles, JascText) {
  RGBPALETTE palette;
  MakePalette(palette);
  std::string path = testsupport::TempPath("out-jasc.pal");
  ASSERT_EQ(grafix.SavePalette(path.c_str(), &palette, PALETTEFILE_JASC), 1);
  std::string expected = "JASC-PAL\n0100\n256\n";
  for (int i = 0; i < 256; ++i)
    expected +=
        std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string((i * 7) & 0xFF) + "\n";
  EXPECT_EQ(testsupport::ReadFile(path), expected);
}

TEST(PaletteFiles, SaveRefusals) {
  RGBPALETTE palette;
  MakePalette(palette);
  std::string path = testsupport::TempPath("refused.pal");
  // Each call spoils one argument and keeps the others usable, so a refusal can be put down to
  // that argument.
  EXPECT_EQ(grafix.SavePalette(path.c_str(), &palette, 3), 0);
  EXPECT_EQ(grafix.SavePalette(path.c_str(), nullptr, PALETTEFILE_RIFF), 0);
  EXPECT_EQ(
      grafix.SavePalette(testsupport::TempPath("no/such/folder.pal").c_str(), &palette, PALETTEFILE_RIFF), 0);
}

TEST(PaletteFiles, RoundTrips) {
  RGBPALETTE palette;
  MakePalette(palette);
  for (int format : {PALETTEFILE_RIFF, PALETTEFILE_JASC}) {
    std::string path = testsupport::TempPath("roundtrip" + std::to_string(format) + ".pal");
    ASSERT_EQ(grafix.SavePalette(path.c_str(), &palette, format), 1);
    RGBPALETTE back;
    // Cleared first, so a loader that reports success without storing anything cannot pass.
    FillPalette(back, 0);
    ASSERT_EQ(grafix.LoadPalette(path.c_str(), &back), 1);
    EXPECT_TRUE(back.IsIdentical(palette)) << format;
  }
}

TEST(PaletteFiles, LoadChangesOnlyTheEntriesInTheFile) {
  struct Case {
    const char* what;
    std::string file;
    std::string first; // the first entries afterwards; the rest stay 0xEE
  };
  std::string sixteen; // entry i of Riff() is (i + 1, i + 2, i + 3)
  for (int i = 0; i < 16; ++i)
    sixteen += Bytes({i + 1, i + 2, i + 3});
  // 300, 256 and -1 keep 44, 0 and 255. In the last case the line "10 11" lacks its third number,
  // so entry 1 stays as it was, yet the load succeeds although 256 entries were announced.
  const Case cases[] = {
      {"RIFF with 16 entries", Riff(16), sixteen},
      {"JASC with CRLF line ends", "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n", Bytes({1, 2, 3, 4, 5, 6})},
      {"JASC keeps the low byte", "JASC-PAL\n0100\n1\n300 256 -1\n", Bytes({44, 0, 255})},
      {"JASC with fewer lines than its count", "JASC-PAL\n0100\n256\n7 8 9\n10 11\n", Bytes({7, 8, 9})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = testsupport::WriteFile(testsupport::TempPath("in.pal"), c.file);
    RGBPALETTE palette;
    FillPalette(palette, 0xEE);
    ASSERT_EQ(grafix.LoadPalette(path.c_str(), &palette), 1);
    EXPECT_EQ(PaletteBytes(palette).substr(0, c.first.size()), c.first);
    EXPECT_EQ(PaletteBytes(palette).substr(c.first.size()), std::string(768 - c.first.size(), '\xEE'));
  }
}

TEST(PaletteFiles, RefusedFilesLeaveThePaletteAlone) {
  struct Case {
    const char* what;
    std::string file;
  };
  // The cut file keeps 24 + 40 = 64 of its 88 bytes: ten whole entries where the header announces
  // 16. Since even those ten must not arrive, a loader may not store entries before it knows that
  // the rest can be read.
  const Case cases[] = {
      {"JASC-PA then X", "JASC-PAX\n0100\n1\n1 2 3\n"},
      {"neither format", "GIMP Palette\n"},
      {"shorter than 8 bytes", "RIFF"},
      {"RIFF of another kind", Riff(4, "WAVE")},
      {"RIFF without a data chunk", Riff(4, "PAL ", "LIST")},
      {"RIFF entries cut short", Riff(16).substr(0, 24 + 4 * 10)},
      {"JASC without a count", "JASC-PAL\n0100\nmany\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = testsupport::WriteFile(testsupport::TempPath("bad.pal"), c.file);
    RGBPALETTE palette;
    FillPalette(palette, 0x33);
    EXPECT_EQ(grafix.LoadPalette(path.c_str(), &palette), 0);
    EXPECT_EQ(PaletteBytes(palette), std::string(768, '\x33'));
  }
  RGBPALETTE palette;
  EXPECT_EQ(grafix.LoadPalette(testsupport::TempPath("missing.pal").c_str(), &palette), 0);
  // The file is a valid one with a single entry, which leaves the null palette as the reason to
  // refuse.
  EXPECT_EQ(
      grafix.LoadPalette(testsupport::WriteFile(testsupport::TempPath("ok.pal"), Riff(1)).c_str(), nullptr),
      0);
}
