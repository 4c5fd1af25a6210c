// The animation writers: FLC files (FLICWRITER) and GIF 89a animations
// (GIFANIMWRITER) give back exactly the frames and palettes written, read
// by the project's own FLIC reader, by Pillow (Debian's python3-pil) and by
// ffmpeg, for sequences made to reach every kind of chunk and packet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "imageio/flicwriter.h"
#include "imageio/gifanimwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/videoreaders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes made-up sequences with FLICWRITER and GIFANIMWRITER, reads the files back with three
// different readers and compares each frame. Sequences() builds the frames from small pixel rules,
// WriteFlc() and WriteGif() store them, and the tests decode the files. The project's own reader
// is compared by index and palette. Pillow and ffmpeg deliver RGB, so there CompareRgb() looks up
// the colours through Rgb() first. Other tests look into the FLC chunks, the frame limit and the
// rectangle that a GIF frame has to redraw.
struct FRAME {
  Bytes pixels;
  Bytes rgb; // 768 bytes
  Bytes Rgb() const {
    Bytes out;
    for (uint8_t p : pixels)
      out.insert(out.end(), rgb.begin() + 3 * p, rgb.begin() + 3 * p + 3);
    return out;
  }
};

// The position in the list returned by Sequences() matters too: the chunk test takes element 0 and
// expects it to be "motion".
struct SEQUENCE {
  const char* name;
  int width, height;
  bool paletteChanges; // Pillow's FLIC reader takes the first palette only
  std::vector<FRAME> frames;
};

// The red channel alone differs between any two entries, so in this palette a wrong index always
// shows as a wrong colour. A shift turns the table: Palette(77) starts with (77, 27, 178), since
// 77 * 7 = 539 leaves 27.
Bytes Palette(int shift) {
  Bytes rgb(768);
  for (int i = 0; i < 256; ++i) {
    const int j = (i + shift) & 0xFF;
    rgb[3 * i] = static_cast<uint8_t>(j);
    rgb[3 * i + 1] = static_cast<uint8_t>((j * 7) & 0xFF);
    rgb[3 * i + 2] = static_cast<uint8_t>(255 - j);
  }
  return rgb;
}

// Calls the rule for each pixel, row by row from the top, and keeps the low byte of its result, so
// a rule may exceed 255.
FRAME Make(int w, int h, const Bytes& rgb, const std::function<int(int, int)>& rule) {
  FRAME f;
  f.rgb = rgb;
  f.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      f.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(rule(x, y));
  return f;
}

// Depends on its arguments alone, so the same seed gives the same frame again. That is what lets
// the one-pixel frame below repeat the noise and differ in its corner. The unsigned factors make
// the overflow wrap in a defined way.
int Noise(int x, int y, int seed) {
  return static_cast<int>(((x + 1) * 2654435761u ^ (y + 7) * 40503u ^ seed * 9973u) >> 11) & 0xFF;
}

std::vector<SEQUENCE> Sequences() {
  std::vector<SEQUENCE> all;
  const Bytes grey = Palette(0);
  {
    // A square moving over a gradient, a frame repeated, a black frame,
    // noise (a raw frame) and back.
    SEQUENCE s{"motion", 64, 40, false, {}};
    // The 12 x 12 square moves 7 columns a frame and ends at columns 40 to 51, still inside the
    // picture. These are frames 0 to 5, so the repeated frame is 6, the one of zeros 7, the noise
    // 8 and the single pixel 9. The chunk test refers to them by these numbers.
    for (int k = 0; k < 6; ++k)
      s.frames.push_back(Make(64, 40, grey, [k](int x, int y) {
        return (x >= 5 + 7 * k && x < 17 + 7 * k && y >= 10 && y < 22) ? 200 : (x + y) / 4;
      }));
    s.frames.push_back(s.frames.back());
    s.frames.push_back(Make(64, 40, grey, [](int, int) { return 0; }));
    s.frames.push_back(Make(64, 40, grey, [](int x, int y) { return Noise(x, y, 1); }));
    s.frames.push_back(
        Make(64, 40, grey, [](int x, int y) { return x == 63 && y == 39 ? 9 : Noise(x, y, 1); }));
    s.frames.push_back(Make(64, 40, grey, [](int x, int y) { return (x + y) / 4; }));
    all.push_back(s);
  }
  {
    // The same pixels under palettes that change in part and in whole.
    SEQUENCE s{"palette", 48, 16, true, {}};
    FRAME f = Make(48, 16, grey, [](int x, int y) { return (x * 5 + y * 16) & 0xFF; });
    s.frames.push_back(f);
    // Red of entry 40 and blue of entry 255: two small changes far apart, the second in the very
    // last byte of the palette.
    f.rgb[3 * 40] = 1;
    f.rgb[3 * 255 + 2] = 2;
    s.frames.push_back(f);
    f.rgb = Palette(77);
    s.frames.push_back(f);
    // Pixel 100 is column 4 of row 2 and was 4 * 5 + 2 * 16 = 52. The palette stays, so this frame
    // changes in its pixels only.
    f.pixels[100] = 3;
    s.frames.push_back(f);
    all.push_back(s);
  }
  {
    // A mode's width: rows of many short runs (more than 255 packets),
    // long unchanged stretches inside changed rows, runs of words.
    SEQUENCE s{"wide", 320, 200, false, {}};
    s.frames.push_back(Make(320, 200, grey, [](int x, int y) { return x % 4 == 3 ? y : 17; }));
    // Row 50 changes at both edges and leaves columns 3 to 310 alone, a gap of 308 pixels, more
    // than one byte can count. The block below it is 159 pixels wide, an odd number, so its run
    // does not divide into whole words.
    s.frames.push_back(Make(320, 200, grey, [](int x, int y) {
      if (y == 50 && (x < 3 || x > 310))
        return 250;
      if (y > 120 && y < 140 && x > 100 && x < 260)
        return 66;
      return x % 4 == 3 ? y : 17;
    }));
    s.frames.push_back(Make(320, 200, grey, [](int x, int y) { return (x / 3 + y) & 0xFF; }));
    // Even columns keep the values of the frame before and odd ones become 5, so changed and
    // unchanged pixels alternate along the row.
    s.frames.push_back(
        Make(320, 200, grey, [](int x, int y) { return x % 2 == 0 ? (x / 3 + y) & 0xFF : 5; }));
    all.push_back(s);
  }
  return all;
}

std::string WriteFlc(const SEQUENCE& s) {
  const std::string path = testsupport::TempPath(std::string("video-") + s.name + ".flc");
  FILE* file = std::fopen(path.c_str(), "wb");
  FLICWRITER writer;
  // The checks here are EXPECTs because an ASSERT returns without a value and cannot be used in a
  // function that returns a string. The speed 29 is read back in the first test.
  EXPECT_TRUE(writer.Start(file, s.width, s.height, 29));
  for (const FRAME& f : s.frames)
    EXPECT_TRUE(writer.AddFrame(f.pixels.data(), f.rgb.data()));
  // Finish() has to come before fclose(), since the caller owns the file and the writer still
  // needs it open.
  EXPECT_TRUE(writer.Finish());
  std::fclose(file);
  return path;
}

std::string WriteGif(const SEQUENCE& s) {
  const std::string path = testsupport::TempPath(std::string("video-") + s.name + ".gif");
  FILE* file = std::fopen(path.c_str(), "wb");
  GIFANIMWRITER writer;
  EXPECT_TRUE(writer.Start(file, s.width, s.height));
  // The delays go 2, 3, 4, 2 and so on, in hundredths of a second. The Pillow test works out the
  // same series again, so the two formulas belong together.
  int k = 0;
  for (const FRAME& f : s.frames)
    EXPECT_TRUE(writer.AddFrame(f.pixels.data(), f.rgb.data(), 2 + (k++ % 3)));
  EXPECT_TRUE(writer.Finish());
  std::fclose(file);
  return path;
}

// Compares the decoded RGB frames with the sequence; "" when they match.
std::string CompareRgb(const SEQUENCE& s, const Bytes& decoded) {
  const size_t frameSize = static_cast<size_t>(s.width) * s.height * 3;
  // Besides reporting lost or extra frames, this keeps the iterators of the loop inside the
  // decoded data.
  if (decoded.size() != frameSize * s.frames.size())
    return std::to_string(decoded.size() / frameSize) + " frames instead of " +
           std::to_string(s.frames.size());
  // The vector returned by Rgb() is a temporary, but it lives until the whole condition has been
  // evaluated, so its iterator stays valid during the comparison.
  for (size_t k = 0; k < s.frames.size(); ++k)
    if (!std::equal(decoded.begin() + static_cast<std::ptrdiff_t>(k * frameSize),
                    decoded.begin() + static_cast<std::ptrdiff_t>((k + 1) * frameSize),
                    s.frames[k].Rgb().begin()))
      return "frame " + std::to_string(k) + " differs";
  return "";
}

} // namespace

TEST(FlicWriter, OwnReaderGivesBackEveryFrameAndPalette) {
  for (const SEQUENCE& s : Sequences()) {
    SCOPED_TRACE(s.name);
    const std::string path = WriteFlc(s);
    FLICFILE flic;
    ASSERT_EQ(flic.Load(path.c_str()), 1);
    EXPECT_TRUE(flic.IsFLCFile());
    EXPECT_EQ(flic.GetDefaultSpeed(), 29);
    ASSERT_EQ(flic.GetNumFrames(), static_cast<int>(s.frames.size()));
    // The first header bytes hold the file size, lowest byte first. Three of them are put together
    // here, enough for files below 16 MB.
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(path)),
              int64_t{flic.GetHeader()[0]} | flic.GetHeader()[1] << 8 | flic.GetHeader()[2] << 16);
    // Playing starts at frame 0 and goes one frame at a time, because a delta holds only what
    // differs from the picture before it.
    flic.SetFrame(0);
    for (size_t k = 0; k < s.frames.size(); ++k) {
      ASSERT_EQ(flic.PlayFrame(1), 1) << "frame " << k;
      IMAGE* image = flic.GetImage();
      Bytes pixels;
      for (int y = 0; y < s.height; ++y)
        pixels.insert(pixels.end(), image->SetOffset(0, y), image->SetOffset(0, y) + s.width);
      EXPECT_TRUE(pixels == s.frames[k].pixels) << "frame " << k;
      EXPECT_EQ(std::memcmp(flic.GetPalette()->GetEntry(), s.frames[k].rgb.data(), 768), 0) << "frame " << k;
    }
  }
}

TEST(FlicWriter, ChunksAreChosenBySize) {
  struct CASE {
    const char* what;
    int frame; // of the "motion" sequence
    std::vector<int> types;
  };
  // Frame 0: colours and a byte run; a moved square: a delta; a repeated
  // frame: nothing; black: a byte run (a few bytes a row); noise: raw; one
  // pixel changed: a delta again.
  const CASE cases[] = {{"first", 0, {FLIC_CHUNK_COLOR_8BIT, FLIC_CHUNK_BYTE_RUN}},
                        {"moved", 1, {FLIC_CHUNK_WORD_DELTA}},
                        {"repeated", 6, {}},
                        {"black", 7, {FLIC_CHUNK_BYTE_RUN}},
                        {"noise", 8, {FLIC_CHUNK_RAW}},
                        {"one pixel", 9, {FLIC_CHUNK_WORD_DELTA}}};
  const std::string path = WriteFlc(Sequences()[0]);
  FLICFILE flic;
  ASSERT_EQ(flic.Load(path.c_str()), 1);
  for (const CASE& c : cases) {
    const FLICFRAME* frame = flic.GetFrameRecord(c.frame);
    ASSERT_NE(frame, nullptr) << c.what;
    std::vector<int> types;
    for (int i = 0; i < frame->numChunks; ++i) {
      types.push_back(frame->chunks[i].type);
      // Holds for each chunk of the examined frames, whatever its type.
      EXPECT_EQ(frame->chunks[i].size % 2, 0) << c.what << ": chunks keep an even size";
    }
    EXPECT_EQ(types, c.types) << c.what;
  }
  // The one changed pixel costs a few bytes, not a frame.
  EXPECT_LT(flic.GetFrameRecord(9)->chunks[0].size, 40);
}

TEST(FlicWriter, OddWidthsKeepTheirLastColumn) {
  const Bytes grey = Palette(0);
  SEQUENCE s{"odd", 7, 3, false, {}};
  s.frames.push_back(Make(7, 3, grey, [](int x, int y) { return x + 10 * y; }));
  s.frames.push_back(Make(7, 3, grey, [](int x, int y) { return x == 6 && y == 1 ? 99 : x + 10 * y; }));
  // With 7 columns, words cover columns 0 to 5 and column 6 is left over. The frame before changed
  // only that column in one row; here it changes in every row together with column 2, so a word
  // and the single last byte meet in the same line.
  s.frames.push_back(Make(7, 3, grey, [](int x, int y) { return x == 6 ? 98 : x == 2 ? 97 : x + 10 * y; }));
  const std::string path = WriteFlc(s);
  FLICFILE flic;
  ASSERT_EQ(flic.Load(path.c_str()), 1);
  flic.SetFrame(0);
  for (size_t k = 0; k < s.frames.size(); ++k) {
    ASSERT_EQ(flic.PlayFrame(1), 1);
    Bytes pixels;
    for (int y = 0; y < 3; ++y)
      pixels.insert(pixels.end(), flic.GetImage()->SetOffset(0, y), flic.GetImage()->SetOffset(0, y) + 7);
    EXPECT_TRUE(pixels == s.frames[k].pixels) << "frame " << k;
  }
}

TEST(FlicWriter, RefusesFramesBeyondTheCountField) {
  const std::string path = testsupport::TempPath("video-limit.flc");
  FILE* file = std::fopen(path.c_str(), "wb");
  FLICWRITER writer;
  ASSERT_TRUE(writer.Start(file, 2, 2, 14));
  const Bytes pixels(4, 1), rgb(768, 0);
  // The frames are tiny and all alike, which keeps the file small while the counter runs up to its
  // limit.
  for (int k = 0; k < FLICWRITER::MAX_FRAMES; ++k)
    ASSERT_TRUE(writer.AddFrame(pixels.data(), rgb.data()));
  EXPECT_FALSE(writer.AddFrame(pixels.data(), rgb.data()));
  // The refused frame must not spoil the file: it can still be finished and loads with exactly
  // MAX_FRAMES frames.
  EXPECT_TRUE(writer.Finish());
  std::fclose(file);
  FLICFILE flic;
  ASSERT_EQ(flic.Load(path.c_str()), 1);
  EXPECT_EQ(flic.GetNumFrames(), FLICWRITER::MAX_FRAMES);
}

TEST(GifAnimWriter, ChangedRectangleFollowsTheShownColours) {
  const Bytes a = Palette(0);
  Bytes b = a;
  // Entry 7 goes from red 7 to red 6. It is used by one pixel, index 5, which is column 2 of row
  // 1.
  b[3 * 7] ^= 1; // colour 7 shows another red
  const Bytes before = {0, 0, 0, 0, 0, 7, 0, 0, 0};
  Bytes moved = before;
  moved[1] = 5;
  Bytes renamed = before;
  renamed[5] = 8; // another index...
  Bytes same8 = a;
  std::memcpy(same8.data() + 3 * 8, a.data() + 3 * 7, 3); // ...showing the same colour
  struct CASE {
    const char* what;
    const Bytes& pixels;
    const Bytes& rgb;
    bool changed;
    int rect[4];
  };
  // Rectangles are x, y, width, height. Changing index 1 gives column 1 of row 0, and changing
  // colour 7 gives the pixel that shows it although no index moved. In the last case index 7
  // becomes 8, but both show the same colour, so there is nothing to redraw.
  const CASE cases[] = {{"nothing", before, a, false, {}},
                        {"one pixel", moved, a, true, {1, 0, 1, 1}},
                        {"a colour of the palette", before, b, true, {2, 1, 1, 1}},
                        {"another index, the same colour", renamed, same8, false, {}}};
  for (const CASE& c : cases) {
    int rect[4] = {-1, -1, -1, -1};
    EXPECT_EQ(GIFANIMWRITER::ChangedRect(before.data(), a.data(), c.pixels.data(), c.rgb.data(), 3, 3, rect),
              c.changed)
        << c.what;
    // Without a change the rectangle has no meaning, so it is not compared.
    if (c.changed) {
      EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(c.rect, c.rect + 4)) << c.what;
    }
  }
}

TEST(VideoReaders, PillowGivesBackEveryFrame) {
  std::string why;
  if (!testsupport::HavePillow(why))
    GTEST_SKIP() << why;
  for (const SEQUENCE& s : Sequences()) {
    // Pillow's FLIC reader takes the first frame's palette for all.
    std::vector<std::string> paths = {WriteGif(s)};
    if (!s.paletteChanges)
      paths.push_back(WriteFlc(s));
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      std::string durations;
      const std::string frames = testsupport::PillowFrames(path, durations, why);
      ASSERT_FALSE(frames.empty()) << why;
      EXPECT_EQ(CompareRgb(s, Bytes(frames.begin(), frames.end())), "");
      if (path.ends_with(".gif")) {
        // Hundredths of a second, in milliseconds.
        std::string expected;
        // Ten times the delay written by WriteGif(), so the text starts with "20 30 40 20".
        for (size_t k = 0; k < s.frames.size(); ++k)
          expected += (k > 0 ? " " : "") + std::to_string(10 * (2 + k % 3));
        EXPECT_EQ(durations, expected);
      }
    }
  }
}

TEST(VideoReaders, FfmpegGivesBackEveryFrame) {
  if (!testsupport::HaveFfmpeg())
    GTEST_SKIP() << "ffmpeg is missing (install Debian's ffmpeg)";
  for (const SEQUENCE& s : Sequences())
    for (const std::string& path : {WriteFlc(s), WriteGif(s)}) {
      SCOPED_TRACE(path);
      std::string why;
      const std::string frames = testsupport::FfmpegFrames(path, why);
      ASSERT_FALSE(frames.empty()) << why;
      EXPECT_EQ(CompareRgb(s, Bytes(frames.begin(), frames.end())), "");
    }
}
