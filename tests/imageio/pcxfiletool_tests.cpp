// PCXFILETOOL: the run code both ways, the 256-colour and planar readers,
// the palettes, refusals, and the exact bytes of a saved file.
#include <gtest/gtest.h>

#include "imageio/pcxfiletool.h"
#include "tests/imageio/imagetestsupport.h"

using namespace imagetest;

namespace {

// Builds PCX files in memory from a short description and runs PCXFILETOOL on them, then checks
// pixels, palette and result. A test fills in a PCXSPEC, MakePCX() turns it into header, encoded
// lines and an optional palette, and LoadWith() hands the bytes to the tool. Encode() reaches the
// row encoder directly, and the save tests go the other way and compare the written bytes. The
// scan lines are given already encoded, so the reader is tested without relying on the encoder.
struct PCXSPEC {
  int bits = 8;
  int planes = 1;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  // Kept apart from the window, so a test can make it too small for the width; MakePCX() writes it
  // as given.
  int bytesPerLine = 2;
  std::string data;    // the encoded scan lines
  bool palette = true; // a 0Ch marker and 768 bytes: entry i = (i, i ^ 0x5A, 255 - i)
};

// Header colour k of the files below: (3k + 1, 3k + 2, 3k + 3).
std::string MakePCX(const PCXSPEC& s) {
  // Fields are overwritten inside a block of 128 zero bytes. Every replace() puts in as many bytes
  // as it takes out, so the scan lines keep starting at offset 128.
  std::string h(128, '\0');
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<char>(s.bits);
  std::string coords;
  // A negative coordinate is stored as the low 16 bits of its two's complement: -20000 becomes
  // B1E0h.
  for (int v : {s.xmin, s.ymin, s.xmax, s.ymax})
    PutLE(coords, static_cast<uint32_t>(v), 2);
  h.replace(4, 8, coords);
  // Offsets 16 to 63 receive 1 to 48, no two alike, so a colour taken from a wrong offset shows.
  for (int i = 0; i < 48; ++i)
    h[16 + static_cast<size_t>(i)] = static_cast<char>(i + 1);
  h[65] = static_cast<char>(s.planes);
  std::string bpl;
  PutLE(bpl, static_cast<uint32_t>(s.bytesPerLine), 2);
  h.replace(66, 2, bpl);
  h[68] = 1;
  std::string file = h + s.data;
  if (s.palette) {
    file += '\x0C';
    for (int i = 0; i < 256; ++i)
      file += Bytes({i, i ^ 0x5A, 255 - i});
  }
  return file;
}

std::string Encode(const std::string& pixels, int bytesPerLine) {
  // Room for the worst case: a pixel from C0h on takes a count byte and a value byte, and a
  // padding byte may follow. The single C8h below needs exactly 2 * 1 + 1 = 3 bytes. The returned
  // length then trims the rest.
  std::string out(2 * pixels.size() + 1, '\0');
  int n =
      PCXFILETOOL::EncodeRow(reinterpret_cast<const uint8_t*>(pixels.data()), static_cast<int>(pixels.size()),
                             bytesPerLine, reinterpret_cast<uint8_t*>(out.data()));
  return out.substr(0, static_cast<size_t>(n));
}

} // namespace

TEST(PcxRunCode, EncodedBytes) {
  struct Case {
    const char* what;
    std::string pixels;
    int bytesPerLine;
    std::string code;
  };
  // A count byte is C0h plus the run length, at most 63, so 100 equal pixels become FFh (63) and
  // E5h (37). A value from C0h on would read as a count, which is why it needs C1h in front even
  // when alone, while BFh can stand bare.
  const Case cases[] = {
      {"100 equal pixels: 63 + 37", std::string(100, '\x05'), 100, Bytes({0xFF, 5, 0xE5, 5})},
      {"a single C8h", Bytes({0xC8}), 2, Bytes({0xC1, 0xC8, 0})},
      {"a single 7", Bytes({7, 8}), 2, Bytes({7, 8})},
      {"a single BFh stays bare", Bytes({0xBF, 0xC0}), 2, Bytes({0xBF, 0xC1, 0xC0})},
      {"odd width pads with one 0", Bytes({1, 1, 2}), 4, Bytes({0xC2, 1, 2, 0})},
      {"64 equal pixels: 63 + 1", std::string(64, '\x09'), 64, Bytes({0xFF, 9, 9})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Encode(c.pixels, c.bytesPerLine), c.code) << c.what;
}

TEST(PcxLoad, TwoHundredFiftySixColours) {
  // 5 wide in 6 bytes per line: the padding pixel is dropped, also inside a
  // run; C0h is a run of nothing that still takes its value byte.
  PCXSPEC spec;
  spec.xmax = 4;
  spec.ymax = 1;
  spec.bytesPerLine = 6;
  // The first line decodes to 7, 7, D0h, 3, 4, 4, where the last 4 is padding from the run C2h 4.
  // If C0h did not take 99h with it, that byte would become a pixel and shift the rest. The second
  // line is six times 11h, of which five are kept.
  spec.data = Bytes({0xC2, 7, 0xC0, 0x99, 0xC1, 0xD0, 3, 0xC2, 4}) + Bytes({0xC6, 0x11});
  IMAGE image;
  RGBPALETTE palette;
  ASSERT_EQ(LoadWith<PCXFILETOOL>(MakePCX(spec), &image, &palette), 1);
  ASSERT_EQ(image.GetWidth(), 5);
  ASSERT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(Row(image, 0), Bytes({7, 7, 0xD0, 3, 4}));
  EXPECT_EQ(Row(image, 1), std::string(5, '\x11'));
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(PaletteBytes(palette).substr(3 * static_cast<size_t>(i), 3), Bytes({i, i ^ 0x5A, 255 - i}))
        << i;
}

TEST(PcxLoad, PaletteIsTheLast768BytesWithOrWithoutMarker) {
  PCXSPEC spec;
  spec.xmax = 1;
  spec.data = Bytes({1, 2});
  spec.palette = false;
  std::string file = MakePCX(spec);
  // The byte before the palette is the pixel 2, not 0Ch, so the palette must be found by counting
  // back from the end: offset 898 - 768 = 130. Wrapping at 251 keeps the pattern out of step with
  // the 3-byte entries, so a start that is off by a few bytes is noticed.
  for (int i = 0; i < 768; ++i)
    file += static_cast<char>(i % 251);
  IMAGE image;
  RGBPALETTE palette;
  ASSERT_EQ(LoadWith<PCXFILETOOL>(file, &image, &palette), 1);
  for (int i = 0; i < 768; ++i)
    ASSERT_EQ(palette.GetEntry()[i], i % 251) << i;
}

TEST(PcxLoad, PlanesAndPackedPixels) {
  struct Case {
    const char* what;
    int bits, planes, bytesPerLine;
    std::string data; // one scan line
    std::string pixels;
  };
  // 10 pixels wide. Plane k holds bit k of each pixel, most significant bit
  // first; bytes from C0h on are written as runs of one, and the 3-plane
  // line has a run that crosses from plane 0 through plane 1 into plane 2.
  const Case cases[] = {
      {"1 plane", 1, 1, 2, Bytes({0xA5, 0xC1, 0x80}), Bytes({1, 0, 1, 0, 0, 1, 0, 1, 1, 0})},
      {"2 planes", 1, 2, 2, Bytes({0xC1, 0xF0, 0x40, 0xC1, 0xCC, 0xC1, 0xC0}),
       Bytes({3, 3, 1, 1, 2, 2, 0, 0, 2, 3})},
      {"3 planes, odd bytes per line", 1, 3, 3, Bytes({0x80, 0xC5, 0, 0x20, 0x40, 0}),
       Bytes({1, 0, 4, 0, 0, 0, 0, 0, 0, 4})},
      {"4 planes", 1, 4, 2, Bytes({0xC1, 0xFF, 0xC1, 0xC0, 0x0F, 0x40, 0x33, 0x00, 0x55, 0x40}),
       Bytes({1, 9, 5, 13, 3, 11, 7, 15, 1, 11})},
      {"2 bits packed", 2, 1, 3, Bytes({0x1B, 0xC1, 0xE4, 0x80}), Bytes({0, 1, 2, 3, 3, 2, 1, 0, 2, 0})},
      {"4 bits packed", 4, 1, 5, Bytes({0x12, 0x34, 0x56, 0x78, 0x9F}),
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 15})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PCXSPEC spec;
    spec.bits = c.bits;
    spec.planes = c.planes;
    // The width is the difference plus one, 12 - 3 + 1 = 10; a reader that took xmax + 1 would
    // find 13.
    spec.xmin = 3; // a window that does not start at 0
    spec.xmax = 12;
    spec.bytesPerLine = c.bytesPerLine;
    spec.data = c.data;
    spec.palette = false;
    IMAGE image;
    RGBPALETTE palette;
    FillPalette(palette, 0xEE);
    ASSERT_EQ(LoadWith<PCXFILETOOL>(MakePCX(spec), &image, &palette), 1);
    ASSERT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(Row(image, 0), c.pixels);
    // The 16 header colours fill entries 0 to 15; the others keep theirs.
    std::string header;
    for (int i = 0; i < 48; ++i)
      header += static_cast<char>(i + 1);
    EXPECT_EQ(PaletteBytes(palette, 16), header);
    EXPECT_EQ(PaletteBytes(palette).substr(48), std::string(720, '\xEE'));
  }
}

TEST(PcxLoad, RefusedAndBrokenFiles) {
  struct Case {
    const char* what;
    std::function<void(PCXSPEC&)> change;
    // Separates the two ways to fail: a bad header must leave the caller's picture as it was,
    // while missing data is noticed after the old picture has been given up.
    bool imageUntouched; // refused before the image was made
  };
  const Case cases[] = {
      {"8 bits in 3 planes (true colour)", [](PCXSPEC& s) { s.planes = 3; }, true},
      {"1 bit in 5 planes",
       [](PCXSPEC& s) {
         s.bits = 1;
         s.planes = 5;
       },
       true},
      {"bytes per line below the width", [](PCXSPEC& s) { s.bytesPerLine = 1; }, true},
      {"bytes per line 0", [](PCXSPEC& s) { s.bytesPerLine = 0; }, true},
      {"xmax below xmin", [](PCXSPEC& s) { s.xmin = 5; }, true},
      {"window of 40000 x 40000",
       [](PCXSPEC& s) {
         s.xmin = s.ymin = -20000;
         s.xmax = s.ymax = 20000;
       },
       true},
      {"data ends inside a line",
       [](PCXSPEC& s) {
         s.data = Bytes({1});
         // Without this the marker and palette would follow the short data, and the reader could
         // go on decoding them as pixels.
         s.palette = false;
       },
       false},
      {"data ends after a count byte",
       [](PCXSPEC& s) {
         s.data = Bytes({0xC5});
         s.palette = false;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PCXSPEC spec;
    spec.xmax = 1;
    spec.data = Bytes({1, 2});
    // Applied last, so each case differs from a 2 x 1 picture with complete data only in what its
    // function changes.
    c.change(spec);
    IMAGE image;
    // Pixels 60 and 61 do not occur in the file's data, so finding them afterwards shows that the
    // old picture survived.
    MakeImage(image, 2, 1, [](int x, int) { return 60 + x; });
    RGBPALETTE palette;
    FillPalette(palette, 0x33);
    EXPECT_EQ(LoadWith<PCXFILETOOL>(MakePCX(spec), &image, &palette), 0);
    if (c.imageUntouched)
      EXPECT_EQ(Indices(image), Bytes({60, 61}));
    else
      EXPECT_FALSE(image.IsCreated()) << "a failed load left a half-built image";
    EXPECT_EQ(PaletteBytes(palette), std::string(768, '\x33'));
  }
  IMAGE image;
  EXPECT_EQ(LoadWith<PCXFILETOOL>("\x0B" + MakePCX(PCXSPEC()).substr(1), &image, nullptr), 0)
      << "manufacturer 11";
  EXPECT_EQ(LoadWith<PCXFILETOOL>(MakePCX(PCXSPEC()), nullptr, nullptr), 0) << "no image";
}

TEST(PcxSave, ExactBytesOfAnOddWidthRectangle) {
  IMAGE image;
  // Row 1 is all C8h to force a run with a value above C0h, and the other rows differ from pixel
  // to pixel. The saved rectangle starts at column 2 of row 1, so row 2 gives 22, 23, 24.
  MakeImage(image, 6, 4, [](int x, int y) { return y == 1 ? 0xC8 : 10 * y + x; });
  RGBPALETTE palette;
  MakePalette(palette);
  int result = 0;
  std::string file = SaveWith<PCXFILETOOL>(&image, 2, 1, 3, 2, &palette, &result);
  ASSERT_EQ(result, 1);
  std::string expectedHeader(128, '\0');
  expectedHeader.replace(0, 4, Bytes({10, 5, 1, 8}));
  // The window is written as starting at 0, whatever the rectangle's place in the image: xmax is 3
  // - 1 = 2 and ymax is 2 - 1 = 1. Bytes 16 to 63 are expected to stay zero, so no header colours
  // are written.
  expectedHeader.replace(8, 4, Bytes({2, 0, 1, 0}));
  expectedHeader[65] = 1;
  expectedHeader.replace(66, 4, Bytes({4, 0, 1, 0}));
  EXPECT_EQ(file.substr(0, 128), expectedHeader);
  // Top row first; 3 pixels in 4 bytes per line, so one 00h after each row.
  EXPECT_EQ(file.substr(128, 7), Bytes({0xC3, 0xC8, 0, 22, 23, 24, 0}));
  EXPECT_EQ(file[135], '\x0C');
  EXPECT_EQ(file.substr(136), PaletteBytes(palette));
}

TEST(PcxSave, NullPaletteFailsAfterTheMarker) {
  IMAGE image;
  MakeImage(image, 2, 1, [](int x, int) { return x; });
  // Starts at 1 so that the 0 checked below must come from the save.
  int result = 1;
  std::string file = SaveWith<PCXFILETOOL>(&image, 0, 0, 2, 1, nullptr, &result);
  EXPECT_EQ(result, 0);
  // Header, the two pixels 0 and 1 as bare bytes, and the marker: what was written before the
  // failure remains in the file.
  EXPECT_EQ(file.size(), 128u + 2u + 1u);
  EXPECT_EQ(file.back(), '\x0C');
}
