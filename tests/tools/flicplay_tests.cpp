// The flicplay tool, run as a program: usage errors, the description of an
// animation, frames decoded to PNG files, and headless playing whose
// captures show the decoded frames.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"
#include "tests/host/pngread.h"
#include "tests/imageio/flicbuilder.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::Bytes;
using testsupport::Chunk;
using testsupport::Flic;
using testsupport::Frame;
using testsupport::RunProgram;

// Builds a tiny three-frame animation with known bytes and runs flicplay on it in its several
// ways: describing, dumping to PNG and playing without a display. The expected pixels and palettes
// come from decoding the same file in this process with FLICFILE, so the tests compare the tool's
// pictures with the library's. Dumped files are numbered from 0 and captures from 1, which the
// index arithmetic has to allow for. Folders are emptied before use because several checks require
// that a file does not exist.
const std::string kTool = CORV_FLICPLAY_EXE;

// Removes what earlier runs or cases left. The playing test uses one name for all its cases:
// shown6.png from the two-loop case would otherwise break the five-frame case, which requires that
// file to be absent.
std::string FreshDir(const std::string& name) {
  std::string dir = testsupport::TempPath(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Three 6 x 4 frames: a fill with colours 1 to 3, a changed pixel, and a
// colour change with another pixel.
std::string SmallAnimation() {
  // One packet: skip 1 entry, then set 3 colours, so entry 3 becomes 70, 80, 90.
  Bytes colours = {1, 0, 1, 3, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  Bytes fill(24, 1);
  // Index 7 in rows of 6 is pixel (1, 1).
  fill[7] = 2;
  Bytes file = Flic(0xAF11, 3, 6, 4, 5,
                    {Frame({Chunk(FLIC_CHUNK_COLOR_8BIT, colours), Chunk(FLIC_CHUNK_RAW, fill)}),
                     Frame({Chunk(FLIC_CHUNK_BYTE_DELTA, {1, 0, 1, 0, 1, 4, 1, 3})}),
                     Frame({Chunk(FLIC_CHUNK_COLOR_8BIT, {1, 0, 3, 1, 255, 0, 0}),
                            Chunk(FLIC_CHUNK_BYTE_DELTA, {3, 0, 1, 0, 1, 0, 0xFE, 2})}),
                     Frame({})});
  return testsupport::WriteFile(testsupport::TempPath("small.fli"), testsupport::AsString(file));
}

// The image and palette after each frame, as FLICFILE decodes them.
struct DECODED {
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<std::vector<uint8_t>> palettes;
};

DECODED Decode(const std::string& path) {
  DECODED d;
  FLICFILE flic;
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(flic.Load(path.c_str()), 1);
  for (int i = 0; i < flic.GetNumFrames(); ++i) {
    EXPECT_EQ(flic.PlayFrame(1), 1);
    IMAGE* image = flic.GetImage();
    // A delta frame changes the picture before it, so frames are played in order and each is
    // copied before the next one is decoded.
    d.pixels.emplace_back(image->GetBuffer(), image->GetBuffer() + image->GetImageSize());
    const uint8_t* e = flic.GetPalette()->GetEntry();
    d.palettes.emplace_back(e, e + PALETTE_BYTES);
  }
  return d;
}

TEST(FlicplayTool, UsageErrorsAndHelp) {
  std::string file = SmallAnimation();
  struct Case {
    std::vector<std::string> args;
    // 2 for a wrong command line, 1 for a file that is missing or damaged.
    int status;
    const char* says;
  } cases[] = {
      {{}, 2, "no file given"},
      {{"--bogus", file}, 2, "unknown option --bogus"},
      {{"--loops", "0", file}, 2, "--loops needs a number"},
      {{"--speed", "fast", file}, 2, "--speed needs milliseconds"},
      {{"--mode", "7", file}, 2, "--mode needs a screen mode"},
      {{"--dump"}, 2, "--dump needs a folder"},
      {{file, file}, 2, "more than one file"},
      {{"--info", "--dump", "x", file}, 2, "do not go together"},
      {{"--frames", "x", file}, 2, "not a number of frames"},
      {{"--info", testsupport::TempPath("missing.fli")}, 1, "missing.fli: does not exist"},
      {{"--info", testsupport::WriteFile(testsupport::TempPath("damaged.fli"), "not an animation")},
       1,
       "damaged.fli: is damaged or not a FLI or FLC animation"},
      {{"--check", "x.cfg", file}, 2, "--check is the renderer's option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // Where a case names the sample file, that file exists and decodes, so status 2 comes from the
    // options alone.
    auto r = RunProgram(kTool, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
  auto help = RunProgram(kTool, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--info", "--dump", "--once", "--loops", "--speed", "--mode", "--headless", "--capture"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST(FlicplayTool, InfoListsTheFramesAndTheirChunks) {
  auto r = RunProgram(kTool, {"--info", SmallAnimation()});
  ASSERT_EQ(r.status, 0) << r.error;
  // Chunk sizes include the 6-byte chunk header: 13 colour bytes make 19, and 24 pixels make 30.
  // The speed is 5/70 s, or 71.4 ms, shown as 71.
  std::string expected = "type: FLI (AF11h)\n"
                         "size: 6 x 4\n"
                         "frames: 3\n"
                         "speed: 5 ticks of 1/70 s per frame (71 ms)\n"
                         "frame 0: 4 (colour, 8-bit, 19 bytes), 16 (raw frame, 30 bytes)\n"
                         "frame 1: 12 (byte delta, 14 bytes)\n"
                         "frame 2: 4 (colour, 8-bit, 13 bytes), 12 (byte delta, 14 bytes)\n";
  EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
  // The ring frame must not be listed as a fourth frame.
  EXPECT_EQ(r.output.find("frame 3"), std::string::npos);
}

TEST(FlicplayTool, DumpWritesEveryFrameWithItsPalette) {
  std::string file = SmallAnimation();
  std::string dir = FreshDir("dump");
  auto r = RunProgram(kTool, {"--dump", dir, file});
  ASSERT_EQ(r.status, 0) << r.error;
  DECODED want = Decode(file);
  // Guards the loop: an animation that failed to decode would give no frames and nothing to
  // compare.
  ASSERT_EQ(want.pixels.size(), 3u);
  for (size_t i = 0; i < want.pixels.size(); ++i) {
    SCOPED_TRACE(i);
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%04zu.png", i);
    PNGPICTURE png = ReadPng(dir + name);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 6);
    EXPECT_EQ(png.height, 4);
    EXPECT_EQ(png.pixels, want.pixels[i]);
    ASSERT_EQ(png.palette.size(), 256u);
    // The decoded palette is one flat run of bytes, so entry e starts at 3 * e.
    for (int e = 0; e < 256; ++e)
      ASSERT_EQ(0, std::memcmp(png.palette[e].data(), want.palettes[i].data() + 3 * e, 3)) << e;
  }
  // Names count from 0, so frame-0003 would be the ring frame.
  EXPECT_FALSE(std::filesystem::exists(dir + "/frame-0003.png"));
  // A finished dump leaves no file under its temporary .part name.
  EXPECT_FALSE(std::filesystem::exists(dir + "/frame-0000.png.part"));
}

// The frames carry the pixel aspect of the screen mode they play in, as
// captures do: 5:6 (6:5 pixels a unit) in 320x200, square in 640x480.
TEST(FlicplayTool, DumpedFramesCarryTheModesPixelAspect) {
  const std::string file = SmallAnimation();
  const struct {
    std::vector<std::string> mode;
    unsigned physX, physY;
  } cases[] = {{{}, 6, 5}, {{"--mode", "2"}, 6, 5}, {{"--mode", "3"}, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode.empty() ? "own mode" : c.mode[1]);
    const std::string dir = FreshDir("aspect");
    std::vector<std::string> args = {"--dump", dir, file};
    // The mode goes in after the file name, so options must be accepted there too.
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    auto r = RunProgram(kTool, args);
    ASSERT_EQ(r.status, 0) << r.error;
    PNGPICTURE png = ReadPng(dir + "/frame-0000.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.physX, c.physX);
    EXPECT_EQ(png.physY, c.physY);
    // Unit 0 in a PNG means that the two numbers give only a ratio, not a physical size.
    EXPECT_EQ(png.physUnit, 0);
  }
}

// The block of a capture where the centred animation lies, in mode 1.
std::vector<uint8_t> CentredBlock(const PNGPICTURE& png, int w, int h) {
  // On the 320 x 200 screen a 6 x 4 picture starts at x = 157 and y = 98.
  std::vector<uint8_t> block;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      block.push_back(png.At((320 - w) / 2 + x, (200 - h) / 2 + y));
  return block;
}

TEST(FlicplayTool, PlaysHeadlessOnceOrLoopingAndCapturesEveryFrame) {
  std::string file = SmallAnimation();
  DECODED want = Decode(file);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // The number of captures expected; a further one is an error as well.
    int shown;
  } cases[] = {
      {"once", {"--once", "--speed", "0"}, 3},
      {"twice", {"--loops", "2", "--speed", "0"}, 6},
      {"looping until Escape", {"--frames", "5", "--speed", "0"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = FreshDir("play");
    std::vector<std::string> args = {"--headless", "--capture", dir + "/shown%d.png", "--capture-frames",
                                     "all"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(file);
    auto r = RunProgram(kTool, args);
    ASSERT_EQ(r.status, 0) << r.error;
    // Captures count from 1 and the decoded frames from 0, and playing repeats after three:
    // capture 5 is compared with (5 - 1) % 3 = 1, the second frame.
    for (int i = 1; i <= c.shown; ++i) {
      PNGPICTURE png = ReadPng(dir + "/shown" + std::to_string(i) + ".png");
      ASSERT_TRUE(png.ok) << i;
      ASSERT_EQ(png.width, 320);
      EXPECT_EQ(CentredBlock(png, 6, 4), want.pixels[(i - 1) % 3]) << "shown frame " << i;
      // The DAC holds 6-bit levels: the palette of that frame, red of entry 3.
      EXPECT_EQ(png.palette[3][0] >> 2, want.palettes[(i - 1) % 3][9] >> 2) << i;
    }
    // One capture more would mean that playing went on past its end.
    EXPECT_FALSE(std::filesystem::exists(dir + "/shown" + std::to_string(c.shown + 1) + ".png"));
  }
}

TEST(FlicplayTool, ABadFrameEndsPlayingWithAFailure) {
  // The first frame is a valid black fill and the second holds only a chunk of type 5 without
  // data, so the failure comes in the middle of playing and not at the start.
  Bytes file = Flic(0xAF12, 2, 4, 4, 0, {Frame({Chunk(FLIC_CHUNK_BLACK, {})}), Frame({Chunk(5, {})})});
  std::string path = testsupport::WriteFile(testsupport::TempPath("bad.flc"), testsupport::AsString(file));
  auto r = RunProgram(kTool, {"--headless", "--speed", "0", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error.find("cannot be decoded"), std::string::npos) << r.error;
  auto dump = RunProgram(kTool, {"--dump", FreshDir("bad"), path});
  EXPECT_EQ(dump.status, 1);
  // Frames are named from 0, so the bad second frame is reported as frame 1.
  EXPECT_NE(dump.error.find("frame 1"), std::string::npos) << dump.error;
}

TEST(FlicplayTool, PlaysARealAnimationToItsLastFrame) {
  CORV_REQUIRE_FIXTURES();
  std::string file = testsupport::FixturesDir() + "/real/flic/2422.flc";
  std::string capture = testsupport::TempPath("real-last.png");
  // The capture name has no %d and no frame list is given, so a single picture is written, and it
  // must show the last frame.
  auto r = RunProgram(kTool, {"--headless", "--once", "--speed", "0", "--capture", capture, file});
  ASSERT_EQ(r.status, 0) << r.error;
  PNGPICTURE png = ReadPng(capture);
  ASSERT_TRUE(png.ok);
  // The capture is compared whole, without cutting out a centred block, so this fits only an
  // animation as large as the screen it plays on.
  EXPECT_EQ(png.pixels, Decode(file).pixels.back());
}

} // namespace
