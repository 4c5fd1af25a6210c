// BMPFILETOOL: row layouts, palettes, the header forms of today's files,
// run-length data, refusals, and the exact bytes of a saved file.
#include <gtest/gtest.h>

#include "imageio/bmpfiletool.h"
#include "tests/imageio/imagetestsupport.h"

using namespace imagetest;

namespace {

// Tests BMPFILETOOL both ways: loading files built in memory, and saving with the written bytes
// compared. For loading, a BMPSPEC describes a file, PackRows turns rows of pixel values into its
// pixel data, and MakeBMP lays out headers, palette, gap and pixels for LoadWith to run the tool
// on. Filler bytes and targets filled beforehand make a wrong offset or a partial write show in
// the comparisons. The defaults describe an uncompressed 8-bit file with a full palette, so a test
// sets its pixels and whatever it varies.
struct BMPSPEC {
  int headerSize = 40;
  int width = 1;
  int height = 1;
  int bits = 8;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  int paletteEntries = 256; // entries actually written
  int gap = 0;              // unused bytes between the palette and the pixels
  bool offsetField = true;  // else the pixel-data offset field is 0
  std::string pixels;
};

// Palette entry i of the files below: red 10 + i, green 100 + i, blue 200 + i.
std::string MakeBMP(const BMPSPEC& s) {
  int entrySize = s.headerSize == 12 ? 3 : 4;
  std::string info;
  PutLE(info, static_cast<uint32_t>(s.headerSize), 4);
  if (s.headerSize == 12) {
    PutLE(info, static_cast<uint32_t>(s.width), 2);
    PutLE(info, static_cast<uint32_t>(s.height), 2);
    PutLE(info, 1, 2);
    PutLE(info, static_cast<uint32_t>(s.bits), 2);
  } else {
    PutLE(info, static_cast<uint32_t>(s.width), 4);
    // A negative height, which means top-down rows, is stored as two's complement: -2 becomes
    // FFFFFFFEh.
    PutLE(info, static_cast<uint32_t>(s.height), 4);
    PutLE(info, 1, 2);
    PutLE(info, static_cast<uint32_t>(s.bits), 2);
    PutLE(info, s.compression, 4);
    PutLE(info, static_cast<uint32_t>(s.pixels.size()), 4);
    PutLE(info, 2835, 4);
    PutLE(info, 2835, 4);
    PutLE(info, s.colorsUsed, 4);
    PutLE(info, 0, 4);
    // The fields so far fill exactly 40 bytes, so a 40-byte header is unchanged here, while one of
    // 108 gains 68 bytes of 55h.
    info.resize(static_cast<size_t>(s.headerSize), '\x55'); // the fields of longer headers
  }
  std::string palette;
  for (int i = 0; i < s.paletteEntries; ++i) {
    // Colours are stored blue first. Values wrap at 256: the blue of entry 255 is 455, stored as
    // 199.
    palette += static_cast<char>(200 + i);
    palette += static_cast<char>(100 + i);
    palette += static_cast<char>(10 + i);
    if (entrySize == 4)
      palette += '\0';
  }
  // With the 40-byte header, 256 colours and no gap this is 14 + 40 + 1024 = 1078.
  uint32_t offset = static_cast<uint32_t>(14 + info.size() + palette.size() + s.gap);
  std::string file = "BM";
  PutLE(file, static_cast<uint32_t>(offset + s.pixels.size()), 4);
  PutLE(file, 0, 4);
  PutLE(file, s.offsetField ? offset : 0, 4);
  return file + info + palette + std::string(static_cast<size_t>(s.gap), '\x77') + s.pixels;
}

// Packs rows of pixel values into file rows of rowLength bytes, bottom row
// first, padding with AAh so that padding read as pixels shows.
std::string PackRows(const std::vector<std::string>& rows, int bits, int rowLength) {
  std::string data;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    std::string row(static_cast<size_t>(rowLength), '\0');
    size_t bitsUsed = it->size() * static_cast<size_t>(bits);
    for (size_t x = 0; x < it->size(); ++x) {
      // The leftmost pixel takes the highest bits. At 4 bits pixel 0 is shifted by 4 and pixel 1
      // by 0; at 1 bit pixel 10 goes to byte 1, shifted by 8 - 1 - 2 = 5. Values must fit in bits,
      // or they would spill into a neighbour.
      size_t bit = x * static_cast<size_t>(bits);
      row[bit / 8] =
          static_cast<char>(row[bit / 8] | (static_cast<uint8_t>((*it)[x]) << (8 - bits - bit % 8)));
    }
    // Padding starts after the last byte with pixel bits: 33 pixels of 1 bit use (33 + 7) / 8 = 5
    // bytes, so bytes 5 to 7 of 8 get AAh.
    for (size_t b = (bitsUsed + 7) / 8; b < row.size(); ++b)
      row[b] = '\xAA';
    data += row;
  }
  return data;
}

// Red first, as RGBPALETTE holds it, so a comparison also checks that the loader turned the file's
// blue-first order round.
std::string Entry(int red, int green, int blue) {
  return Bytes({red, green, blue});
}

} // namespace

TEST(BmpLoad, RowLengthsAndBottomUpOrder) {
  struct Case {
    int bits, width, rowLength;
  };
  // 8 bits: 3 pixels in 4 bytes, 5 in 8; 1 bit: 20 in 4; 4 bits: 20 in 12.
  const Case cases[] = {{8, 3, 4}, {8, 5, 8}, {1, 20, 4}, {4, 20, 12}, {4, 3, 4}, {1, 33, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " wide");
    EXPECT_EQ(BMPFILETOOL::GetRowLength(c.width, c.bits), c.rowLength);
    std::vector<std::string> rows;
    for (int y = 0; y < 3; ++y) {
      // At 8 bits the rows start with 1, 4 and 7. At 1 bit rows 0 and 2 come out equal, so a
      // flipped picture shows in the deeper cases.
      std::string row;
      for (int x = 0; x < c.width; ++x)
        row += static_cast<char>((x + 3 * y + 1) % (1 << c.bits));
      rows.push_back(row);
    }
    BMPSPEC spec;
    spec.width = c.width;
    spec.height = 3;
    spec.bits = c.bits;
    spec.paletteEntries = 1 << c.bits;
    spec.pixels = PackRows(rows, c.bits, c.rowLength);
    IMAGE image;
    RGBPALETTE palette;
    ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(spec), &image, &palette), 1);
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(Row(image, y), rows[static_cast<size_t>(y)]) << "row " << y;
  }
}

TEST(BmpLoad, PaletteEntryCounts) {
  struct Case {
    int bits;
    uint32_t colorsUsed;
    int entriesInFile;
    int expected;
  };
  // colours used 0 means 2 to the power of the bits; more than 256 fill 256.
  const Case cases[] = {{4, 0, 16, 16}, {8, 0, 256, 256}, {1, 1, 1, 1}, {4, 12, 12, 12}, {8, 300, 300, 256}};
  // With 300 colours the pixels begin at 54 + 4 * 300 = 1254, so the loader must pass over the 44
  // entries that it does not store.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, colours used " << c.colorsUsed);
    BMPSPEC spec;
    spec.bits = c.bits;
    spec.colorsUsed = c.colorsUsed;
    spec.paletteEntries = c.entriesInFile;
    spec.width = 2;
    spec.pixels = PackRows({Bytes({1, 0})}, c.bits, 4);
    IMAGE image;
    RGBPALETTE palette;
    // No entry of the file has three equal bytes, so three times EEh marks an entry that the load
    // left alone.
    FillPalette(palette, 0xEE);
    ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(spec), &image, &palette), 1);
    for (int i = 0; i < 256; ++i) {
      std::string got(reinterpret_cast<const char*>(palette.GetEntry() + 3 * i), 3);
      if (i < c.expected)
        ASSERT_EQ(got, Entry(10 + i, 100 + i, 200 + i)) << "entry " << i;
      else
        ASSERT_EQ(got, Entry(0xEE, 0xEE, 0xEE)) << "entry " << i << " was not in the file";
    }
    EXPECT_EQ(Row(image, 0), Bytes({1, 0})) << "pixels taken from the wrong place";
  }
}

TEST(BmpLoad, HeaderFormsAndPixelOffsets) {
  // Today's longer headers, unused bytes before the pixels, the 12-byte
  // header with 3-byte colours, and top-down rows: all give the same picture.
  const std::vector<std::string> rows = {Bytes({1, 2, 3}), Bytes({4, 5, 6})};
  struct Case {
    const char* what;
    int headerSize;
    int gap;
    bool offsetField;
    bool topDown;
  };
  const Case cases[] = {
      {"classic", 40, 0, true, false},
      {"no offset field", 40, 0, false, false},
      {"100 bytes before pixels", 40, 100, true, false},
      {"108-byte header", 108, 0, true, false},
      {"124-byte header and a gap", 124, 36, true, false},
      {"12-byte header", 12, 0, true, false},
      {"top-down", 40, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BMPSPEC spec;
    spec.headerSize = c.headerSize;
    spec.width = 3;
    spec.height = c.topDown ? -2 : 2;
    spec.gap = c.gap;
    spec.offsetField = c.offsetField;
    // PackRows writes its last row first, so the rows go in swapped to put rows[0] first in the
    // file.
    spec.pixels = PackRows(c.topDown ? std::vector<std::string>{rows[1], rows[0]} : rows, 8, 4);
    IMAGE image;
    RGBPALETTE palette;
    ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(spec), &image, &palette), 1);
    ASSERT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(Row(image, 0), rows[0]);
    EXPECT_EQ(Row(image, 1), rows[1]);
    EXPECT_EQ(PaletteBytes(palette, 2), Entry(10, 100, 200) + Entry(11, 101, 201));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(palette.GetEntry() + 3 * 255), 3),
              Entry(10 + 255, 100 + 255, 200 + 255));
  }
}

TEST(BmpLoad, RunLengthData) {
  // RLE8: a run, a literal run with its pad byte, end of line, a delta, a
  // run past the row's end (dropped, not wrapped), end of picture.
  BMPSPEC rle8;
  rle8.width = 6;
  rle8.height = 3;
  rle8.compression = 1;
  // 3,5 is the run; 0,3 starts the literals 1,2,3 and a pad byte; 0,0 ends the line; 0,2,1,0 moves
  // one column right and no row up; 2,9 is a run; 10,7 meets a row of 6; 0,1 ends the picture. The
  // first line is the bottom row, row 2.
  rle8.pixels = Bytes({3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 2, 9, 0, 0, 10, 7, 0, 1});
  IMAGE image;
  RGBPALETTE palette;
  ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(rle8), &image, &palette), 1);
  EXPECT_EQ(Row(image, 2), Bytes({5, 5, 5, 1, 2, 3}));
  EXPECT_EQ(Row(image, 1), Bytes({0, 9, 9, 0, 0, 0})) << "skipped pixels are 0";
  EXPECT_EQ(Row(image, 0), Bytes({7, 7, 7, 7, 7, 7}));

  // RLE4: runs alternate the two nibbles; literal runs of 3 and 5 nibbles
  // take 2 and 3 bytes, the second padded to 4.
  BMPSPEC rle4;
  rle4.bits = 4;
  rle4.paletteEntries = 16;
  rle4.width = 8;
  rle4.height = 2;
  rle4.compression = 2;
  // 4,12h gives 1,2,1,2. 0,3 takes 3,4,5 from 34h 50h, two bytes that need no padding; 0,5 takes 6
  // to 10 from 67h 89h A0h, and a pad byte follows.
  rle4.pixels = Bytes({4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x67, 0x89, 0xA0, 0, 0, 1});
  ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(rle4), &image, &palette), 1);
  EXPECT_EQ(Row(image, 1), Bytes({1, 2, 1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(Row(image, 0), Bytes({6, 7, 8, 9, 10, 0, 0, 0}));

  // Data that stops without its end mark keeps what it has.
  rle8.pixels = Bytes({3, 5});
  // image still holds the RLE4 picture, so the zeros expected below must come from this load.
  ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(rle8), &image, &palette), 1);
  EXPECT_EQ(Row(image, 2), Bytes({5, 5, 5, 0, 0, 0}));
}

TEST(BmpLoad, ShortPixelDataKeepsTheRowsRead) {
  BMPSPEC spec;
  spec.width = 3;
  spec.height = 3;
  // Of 12 bytes 10 remain: the rows of 9s and 8s whole, and two pixels of the third. A partial row
  // is dropped, so the top row is 0, 0, 0 and not 7, 7, 0.
  spec.pixels = PackRows({Bytes({7, 7, 7}), Bytes({8, 8, 8}), Bytes({9, 9, 9})}, 8, 4).substr(0, 10);
  IMAGE image;
  RGBPALETTE palette;
  ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(spec), &image, &palette), 1);
  EXPECT_EQ(Indices(image), Bytes({0, 0, 0, 8, 8, 8, 9, 9, 9}));
}

TEST(BmpLoad, RefusedFilesTouchNeitherImageNorPalette) {
  struct Case {
    const char* what;
    std::function<void(BMPSPEC&)> change;
    std::function<void(std::string&)> corrupt;
  };
  // change edits the description before the file is built, corrupt edits the finished bytes; a
  // null one is skipped.
  const Case cases[] = {
      {"not BM", nullptr, [](std::string& f) { f[1] = 'A'; }},
      {"24 bits", [](BMPSPEC& s) { s.bits = 24; }, nullptr},
      {"2 bits", [](BMPSPEC& s) { s.bits = 2; }, nullptr},
      {"bit fields", [](BMPSPEC& s) { s.compression = 3; }, nullptr},
      {"RLE8 on 4 bits",
       [](BMPSPEC& s) {
         s.bits = 4;
         s.paletteEntries = 16;
         s.compression = 1;
       },
       nullptr},
      {"RLE4 on 8 bits", [](BMPSPEC& s) { s.compression = 2; }, nullptr},
      {"top-down RLE8",
       [](BMPSPEC& s) {
         s.compression = 1;
         s.height = -1;
       },
       nullptr},
      {"3000000 x 2000000",
       [](BMPSPEC& s) {
         // The product, 6,000,000,000,000 pixels, does not fit in 32 bits.
         s.width = 3000000;
         s.height = 2000000;
       },
       nullptr},
      {"width 0", [](BMPSPEC& s) { s.width = 0; }, nullptr},
      {"palette cut short", nullptr, [](std::string& f) { f.resize(54 + 4 * 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BMPSPEC spec;
    spec.width = 2;
    spec.pixels = Bytes({1, 2, 0, 0});
    if (c.change)
      c.change(spec);
    std::string file = MakeBMP(spec);
    if (c.corrupt)
      c.corrupt(file);
    IMAGE image;
    MakeImage(image, 2, 2, [](int x, int y) { return 40 + x + 2 * y; });
    RGBPALETTE palette;
    FillPalette(palette, 0x33);
    EXPECT_EQ(LoadWith<BMPFILETOOL>(file, &image, &palette), 0);
    EXPECT_EQ(Indices(image), Bytes({40, 41, 42, 43}));
    // The palette cut short still holds 100 whole colours, and none of them may arrive here, so
    // the loader must have the entire palette before it stores an entry.
    EXPECT_EQ(PaletteBytes(palette), std::string(768, '\x33'));
  }
}

TEST(BmpLoad, NullPaletteStillLoadsThePixels) {
  BMPSPEC spec;
  spec.width = 2;
  spec.pixels = Bytes({3, 4, 0, 0});
  IMAGE image;
  // The 1024 palette bytes still have to be passed over, or palette bytes would be taken for
  // pixels.
  ASSERT_EQ(LoadWith<BMPFILETOOL>(MakeBMP(spec), &image, nullptr), 1);
  EXPECT_EQ(Row(image, 0), Bytes({3, 4}));
}

TEST(BmpSave, ExactBytesOfARectangle) {
  IMAGE image;
  // The tens digit is the row and the units digit the column, so the rectangle at 1,1 of 5 by 2
  // must give 11 to 15 and 21 to 25.
  MakeImage(image, 7, 3, [](int x, int y) { return 10 * y + x; });
  RGBPALETTE palette;
  MakePalette(palette);
  int result = 0;
  std::string file = SaveWith<BMPFILETOOL>(&image, 1, 1, 5, 2, &palette, &result);
  ASSERT_EQ(result, 1);
  // Rows of 5 pixels take 8 bytes: 1078 + 2 * 8.
  ASSERT_EQ(file.size(), 1094u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(GetLE(file, 2, 4), 1094u) << "file size";
  EXPECT_EQ(GetLE(file, 6, 4), 0u) << "reserved";
  EXPECT_EQ(GetLE(file, 10, 4), 1078u) << "pixel-data offset";
  // The resolution: 2835 pixels a metre (72 dots per inch) both ways.
  const uint32_t info[] = {40, 5, 2, 0x00080001, 0, 10, 2835, 2835, 0, 0};
  // Fields are compared as 32-bit words: 00080001h is 1 plane in the low half and 8 bits a pixel
  // in the high half. The 10 is 5 * 2 pixels, without the row padding.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(GetLE(file, 14 + 4 * static_cast<size_t>(i), 4), info[i]) << "info field at " << 14 + 4 * i;
  // Blue, green, red, 0. The blue, i * 7, wraps at 256: entry 37 has 259, stored as 3.
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(file.substr(54 + 4 * static_cast<size_t>(i), 4), Bytes({(i * 7) & 0xFF, 255 - i, i, 0})) << i;
  EXPECT_EQ(file.substr(1078, 8), Bytes({21, 22, 23, 24, 25, 0, 0, 0}))
      << "bottom row of the rectangle first";
  EXPECT_EQ(file.substr(1086, 8), Bytes({11, 12, 13, 14, 15, 0, 0, 0}));
}

TEST(BmpSave, NullPaletteFailsAfterTheHeaders) {
  IMAGE image;
  MakeImage(image, 4, 4, [](int x, int) { return x; });
  int result = 1;
  std::string file = SaveWith<BMPFILETOOL>(&image, 0, 0, 4, 4, nullptr, &result);
  EXPECT_EQ(result, 0);
  // Both headers, 14 + 40 bytes, are out before the missing palette stops the save.
  EXPECT_EQ(file.size(), 54u);
}

TEST(BmpSave, RectangleOutsideTheImageIsRefused) {
  IMAGE image;
  MakeImage(image, 4, 4, [](int x, int) { return x; });
  RGBPALETTE palette;
  MakePalette(palette);
  int result = 1;
  // Columns 2 to 4 are asked of an image that ends at column 3.
  SaveWith<BMPFILETOOL>(&image, 2, 2, 3, 1, &palette, &result);
  EXPECT_EQ(result, 0);
  SaveWith<BMPFILETOOL>(&image, 0, 0, 0, 1, &palette, &result);
  EXPECT_EQ(result, 0);
}
