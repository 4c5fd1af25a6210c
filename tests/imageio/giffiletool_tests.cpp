// GIFFILETOOL: the decoder on hand-made code streams, the block scan, the
// colour tables, refusals, and the encoder's exact codes and bytes.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "imageio/giffiletool.h"
#include "tests/imageio/imagetestsupport.h"

using namespace imagetest;

namespace {

// Codes packed least significant bit first, as GIF data holds them.
class CODESTREAM {
public:
  void Put(int code, int width) {
    for (int i = 0; i < width; ++i) {
      if ((code >> i) & 1)
        current |= static_cast<uint8_t>(1 << used);
      if (++used == 8)
        Flush();
    }
  }
  // The codes as sub-blocks of at most 255 bytes, with the 00h terminator.
  std::string SubBlocks() {
    if (used > 0)
      Flush();
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += 255) {
      std::string block = bytes.substr(at, 255);
      out += static_cast<char>(block.size());
      out += block;
    }
    return out + '\0';
  }

private:
  void Flush() {
    bytes += static_cast<char>(current);
    current = 0;
    used = 0;
  }
  std::string bytes;
  uint8_t current = 0;
  int used = 0;
};

// Reads codes of given widths back from the data sub-blocks of a file.
class CODEREADER {
public:
  CODEREADER(const std::string& file, size_t dataStart) {
    for (size_t at = dataStart; at < file.size() && file[at] != '\0';
         at += 1 + static_cast<uint8_t>(file[at]))
      data += file.substr(at + 1, static_cast<uint8_t>(file[at]));
  }
  int Get(int width) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit)
      if (bit / 8 < data.size() && ((static_cast<uint8_t>(data[bit / 8]) >> (bit % 8)) & 1))
        code |= 1 << i;
    return code;
  }
  size_t BitsLeft() const { return data.size() * 8 - bit; }

private:
  std::string data;
  size_t bit = 0;
};

struct GIFSPEC {
  std::string signature = "GIF87a";
  int globalEntries = 4; // 0 for none; entry i = (i, 100 + i, 200 + i)
  std::string beforeImage;
  int width = 1, height = 1;
  bool interlaced = false;
  int localEntries = 0; // entry i = (50 + i, 60 + i, 70 + i)
  int minCodeSize = 2;
  std::string data; // sub-blocks with terminator
};

int SizeBits(int entries) {
  int bits = 0;
  while ((2 << bits) < entries)
    ++bits;
  return bits;
}

std::string MakeGIF(const GIFSPEC& s) {
  std::string file = s.signature;
  PutLE(file, static_cast<uint32_t>(s.width), 2);
  PutLE(file, static_cast<uint32_t>(s.height), 2);
  file += static_cast<char>(s.globalEntries > 0 ? 0x80 | 0x70 | SizeBits(s.globalEntries) : 0);
  file += Bytes({0, 0});
  for (int i = 0; i < s.globalEntries; ++i)
    file += Bytes({i, 100 + i, 200 + i});
  file += s.beforeImage;
  file += '\x2C';
  PutLE(file, 0, 4);
  PutLE(file, static_cast<uint32_t>(s.width), 2);
  PutLE(file, static_cast<uint32_t>(s.height), 2);
  file += static_cast<char>((s.localEntries > 0 ? 0x80 | SizeBits(s.localEntries) : 0) |
                            (s.interlaced ? 0x40 : 0));
  for (int i = 0; i < s.localEntries; ++i)
    file += Bytes({50 + i, 60 + i, 70 + i});
  file += static_cast<char>(s.minCodeSize);
  return file + s.data + ';';
}

// With minimum code size 2: clear 4, end 5, codes 3 bits wide at first.
std::string Codes(std::initializer_list<std::pair<int, int>> codes) {
  CODESTREAM stream;
  for (auto [code, width] : codes)
    stream.Put(code, width);
  return stream.SubBlocks();
}

} // namespace

TEST(GifLoad, CodeStreams) {
  struct Case {
    const char* what;
    int width, height;
    bool interlaced;
    std::string data;
    std::string pixels; // top row first
  };
  const Case cases[] = {
      // Code 6 = (1, 2) and 7 = (2, 3) are defined; next code 8 makes codes 4 bits.
      {"clear codes before the first code are skipped", 3, 1, false,
       Codes({{4, 3}, {4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}}), Bytes({1, 2, 3})},
      {"interlaced 3 rows come as 0, 2, 1", 1, 3, true, Codes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}}),
       Bytes({1, 3, 2})},
      {"a string that ends at the row end", 2, 2, false, Codes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}}),
       Bytes({1, 2, 1, 2})},
      {"a string that crosses the row end", 3, 2, false, Codes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}}),
       Bytes({1, 2, 1, 2, 0, 0})},
      {"a code not yet defined is the old string and its first byte", 3, 1, false,
       Codes({{4, 3}, {1, 3}, {6, 3}, {5, 3}}), Bytes({1, 1, 1})},
      {"a clear code inside the data starts again at 3 bits", 4, 1, false,
       Codes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {2, 3}, {6, 3}, {5, 3}}), Bytes({1, 2, 3, 2})},
      {"the end code leaves the rest 0", 4, 2, false, Codes({{4, 3}, {3, 3}, {5, 3}}),
       Bytes({3, 0, 0, 0, 0, 0, 0, 0})},
      {"data that stops without an end code", 3, 1, false, Codes({{4, 3}, {3, 3}}), Bytes({3, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GIFSPEC spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.interlaced = c.interlaced;
    spec.data = c.data;
    IMAGE image;
    RGBPALETTE palette;
    ASSERT_EQ(LoadWith<GIFFILETOOL>(MakeGIF(spec), &image, &palette), 1);
    ASSERT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(Indices(image), c.pixels);
  }
}

TEST(GifLoad, TwelveBitCodesOnceTheTableIsFull) {
  // Root codes only: every code after the first defines one string, until
  // next code reaches 4096. Then three more roots define nothing (12 bits
  // still), and code 4095 gives back the string it was defined with.
  CODESTREAM stream;
  std::string expected;
  int width = 3, limit = 8, next = 6;
  stream.Put(4, width);
  for (int i = 0; next < 4096 || i == 0; ++i) {
    int root = (i * 3 + i / 5) % 4;
    stream.Put(root, width);
    expected += static_cast<char>(root);
    if (i == 0)
      continue;
    ++next;
    if (next >= limit && width < 12) {
      ++width;
      limit *= 2;
    }
  }
  ASSERT_EQ(width, 12);
  std::string code4095 = expected.substr(expected.size() - 2);
  for (int root : {3, 0, 1}) {
    stream.Put(root, 12);
    expected += static_cast<char>(root);
  }
  stream.Put(4095, 12);
  expected += code4095;
  stream.Put(5, 12);
  GIFSPEC spec;
  spec.width = static_cast<int>(expected.size());
  spec.data = stream.SubBlocks();
  IMAGE image;
  RGBPALETTE palette;
  ASSERT_EQ(LoadWith<GIFFILETOOL>(MakeGIF(spec), &image, &palette), 1);
  EXPECT_TRUE(Indices(image) == expected);
}

TEST(GifLoad, ExtensionBlocksBeforeTheImageAreSkipped) {
  GIFSPEC spec;
  spec.signature = "GIF89a";
  spec.width = 2;
  // A graphic control extension and a comment whose bytes include 2Ch and 00h.
  spec.beforeImage = Bytes({0x21, 0xF9, 4, 1, 0x2C, 0, 0, 0}) +
                     Bytes({0x21, 0xFE, 3, 0x2C, 0x2C, 0, 2, 0, 0x2C, 0}) + Bytes({0x21, 0xFE, 0});
  spec.data = Codes({{4, 3}, {2, 3}, {3, 3}, {5, 3}});
  IMAGE image;
  RGBPALETTE palette;
  ASSERT_EQ(LoadWith<GIFFILETOOL>(MakeGIF(spec), &image, &palette), 1);
  EXPECT_EQ(Indices(image), Bytes({2, 3}));
}

TEST(GifLoad, ColourTables) {
  auto entry = [](int r, int g, int b) { return Bytes({r, g, b}); };
  GIFSPEC spec;
  spec.data = Codes({{4, 3}, {1, 3}, {5, 3}});
  IMAGE image;
  RGBPALETTE palette;
  // A table of 2 fills entries 0 and 1 only.
  spec.globalEntries = 2;
  FillPalette(palette, 0xEE);
  ASSERT_EQ(LoadWith<GIFFILETOOL>(MakeGIF(spec), &image, &palette), 1);
  EXPECT_EQ(PaletteBytes(palette, 3), entry(0, 100, 200) + entry(1, 101, 201) + entry(0xEE, 0xEE, 0xEE));
  // A local table of 4 over a global table of 8 covers entries 0 to 3.
  spec.globalEntries = 8;
  spec.localEntries = 4;
  FillPalette(palette, 0xEE);
  ASSERT_EQ(LoadWith<GIFFILETOOL>(MakeGIF(spec), &image, &palette), 1);
  EXPECT_EQ(PaletteBytes(palette, 9), entry(50, 60, 70) + entry(51, 61, 71) + entry(52, 62, 72) +
                                          entry(53, 63, 73) + entry(4, 104, 204) + entry(5, 105, 205) +
                                          entry(6, 106, 206) + entry(7, 107, 207) + entry(0xEE, 0xEE, 0xEE));
  // No table at all leaves the palette as it was.
  spec.globalEntries = 0;
  spec.localEntries = 0;
  FillPalette(palette, 0xEE);
  ASSERT_EQ(LoadWith<GIFFILETOOL>(MakeGIF(spec), &image, &palette), 1);
  EXPECT_EQ(PaletteBytes(palette), std::string(768, '\xEE'));
}

TEST(GifLoad, RefusedAndBrokenFiles) {
  struct Case {
    const char* what;
    std::function<void(GIFSPEC&)> change;
  };
  const Case cases[] = {
      {"version 88a", [](GIFSPEC& s) { s.signature = "GIF88a"; }},
      {"not GIF", [](GIFSPEC& s) { s.signature = "GIX89a"; }},
      {"minimum code size 12", [](GIFSPEC& s) { s.minCodeSize = 12; }},
      {"minimum code size 0", [](GIFSPEC& s) { s.minCodeSize = 0; }},
      {"width 0", [](GIFSPEC& s) { s.width = 0; }},
      {"65535 x 65535", [](GIFSPEC& s) { s.width = s.height = 65535; }},
      {"a code two ahead of the table",
       [](GIFSPEC& s) {
         s.data = Codes({{4, 3}, {1, 3}, {7, 3}, {5, 3}});
       }},
      {"a code after a clear that is no root",
       [](GIFSPEC& s) {
         s.data = Codes({{4, 3}, {6, 3}, {5, 3}});
       }},
      {"no image, only the trailer", [](GIFSPEC& s) { s.beforeImage = ";"; }},
      {"an extension that runs off the end",
       [](GIFSPEC& s) {
         s.beforeImage = Bytes({0x21, 0xFE, 200, 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GIFSPEC spec;
    spec.width = 3;
    spec.data = Codes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}});
    c.change(spec);
    std::string file = MakeGIF(spec);
    if (spec.beforeImage == ";" || spec.beforeImage.size() == 4)
      file = file.substr(0, 6 + 7 + 12 + spec.beforeImage.size());
    IMAGE image;
    RGBPALETTE palette;
    FillPalette(palette, 0x33);
    EXPECT_EQ(LoadWith<GIFFILETOOL>(file, &image, &palette), 0);
    EXPECT_FALSE(image.IsCreated());
    EXPECT_EQ(PaletteBytes(palette), std::string(768, '\x33'));
  }
}

namespace {

class STACKPROBE : public GIFFILETOOL {
public:
  using GIFFILETOOL::GIFFILETOOL;
  using GIFFILETOOL::PushCode;
};

} // namespace

TEST(GifLoad, AFullStackFailsInsteadOfEndingTheProgram) {
  GIFSPEC spec;
  spec.data = Codes({{4, 3}, {1, 3}, {5, 3}});
  std::string path = testsupport::WriteFile(testsupport::TempPath("stack.gif"), MakeGIF(spec));
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  IMAGE image;
  STACKPROBE tool(file);
  ASSERT_EQ(tool.LoadImage(&image, nullptr), 1); // the buffers stay until the tool goes
  int pushed = 0;
  while (pushed < 6000 && tool.PushCode(1))
    ++pushed;
  EXPECT_EQ(pushed, GIFFILETOOL::TABLE_SIZE);
  fileSystem.Close(file);
}

TEST(GifSave, OnePixelIsTwentySevenBits) {
  IMAGE image;
  MakeImage(image, 3, 3, [](int x, int y) { return x == 1 && y == 2 ? 42 : 0; });
  RGBPALETTE palette;
  MakePalette(palette);
  int result = 0;
  std::string file = SaveWith<GIFFILETOOL>(&image, 1, 2, 1, 1, &palette, &result);
  ASSERT_EQ(result, 1);
  // Clear 256, the pixel 42 and end 257, 9 bits each, least significant first.
  std::string expected = "GIF87a" + Bytes({1, 0, 1, 0, 0xF7, 0, 0}) + PaletteBytes(palette) +
                         Bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x07, 8}) + Bytes({4, 0x00, 0x55, 0x04, 0x04}) +
                         Bytes({0, 0x3B});
  EXPECT_EQ(file, expected);
}

TEST(GifSave, CodeWidthGrowsAndClearsAtTheTableEnd) {
  // Pixels whose neighbouring pairs never repeat (always the largest value
  // not yet used after the last one): every pixel after the first emits one
  // code, the previous pixel, and stores one string.
  const int width = 70, height = 60;
  std::vector<int> pixels = {0};
  std::set<std::pair<int, int>> used;
  while (pixels.size() < static_cast<size_t>(width * height)) {
    int b = 255;
    while (b >= 0 && used.count({pixels.back(), b}) != 0)
      --b;
    ASSERT_GE(b, 0);
    used.insert({pixels.back(), b});
    pixels.push_back(b);
  }
  IMAGE image;
  MakeImage(image, width, height, [&](int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; });
  RGBPALETTE palette;
  MakePalette(palette);
  int result = 0;
  std::string file = SaveWith<GIFFILETOOL>(&image, 0, 0, width, height, &palette, &result);
  ASSERT_EQ(result, 1);
  ASSERT_EQ(static_cast<uint8_t>(file[6 + 7 + 768 + 10]), 8) << "minimum code size";
  // Strings 258 to 512 go out in 9 bits, to 1024 in 10, to 2048 in 11 and to
  // 4096 in 12; then a 12-bit clear code and 9 bits again.
  std::vector<std::pair<int, int>> expected = {{256, 9}};
  size_t k = 1;
  for (int bits = 9; bits <= 12; ++bits) {
    int count = bits == 9 ? 255 : 1 << (bits - 1);
    for (int i = 0; i < count; ++i, ++k)
      expected.push_back({pixels[k - 1], bits});
  }
  expected.push_back({256, 12});
  for (; k < pixels.size(); ++k)
    expected.push_back({pixels[k - 1], k - 3840 < 255 ? 9 : 10});
  int lastBits = pixels.size() - 3840 <= 255 ? 9 : 10;
  expected.push_back({pixels.back(), lastBits});
  expected.push_back({257, lastBits});
  ASSERT_LT(pixels.size() - 3840, 255u + 512u) << "the picture no longer fits the checks below";
  CODEREADER reader(file, 6 + 7 + 768 + 10 + 1);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(reader.Get(expected[i].second), expected[i].first)
        << "code " << i << " of " << expected[i].second << " bits";
  EXPECT_LT(reader.BitsLeft(), 8u);
  EXPECT_EQ(file.substr(file.size() - 2), Bytes({0, 0x3B}));
}
