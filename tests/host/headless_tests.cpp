// Headless runs of the viewer: every screen mode captured as the monitor
// shows it, scripted keys reaching the program's key-state table, repeatable
// captures, and the run's errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/capturefile.h"
#include "platform/pc/monitor.h"
#include "tests/host/pngread.h"
#include "tests/support/testsupport.h"

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempPath;
using testsupport::WriteFile;

namespace {

// Runs the viewer to its end and returns its exit status and both output streams. The tests put
// the screen mode last in args, after the options.
testsupport::RunResult Pcview(const std::vector<std::string>& args) {
  return RunProgram(PCVIEW_EXE, args);
}

// The viewer's test palette as the 6-bit DAC shows it, spread back to 8 bits.
std::array<uint8_t, 3> Shown(uint8_t r, uint8_t g, uint8_t b) {
  auto spread = [](uint8_t v) {
    // Drops the low two bits, then refills them from the top two of the six that are left: 204
    // becomes 51 and then 204 | 3 = 207, 38 becomes 9 and then 36, and 255 stays 255.
    int dac = v >> 2;
    return static_cast<uint8_t>((dac << 2) | (dac >> 4));
  };
  return {spread(r), spread(g), spread(b)};
}

// Centre of the key cell of a scan code in a picture of the viewer.
uint8_t KeyCell(const PNGPICTURE& p, int code) {
  // The lowest quarter of the picture holds the key cells, 64 to a row in two rows. At 320 by 200
  // a cell is 5 by 25, so code 0x60 is column 32 of the second row, with its centre at 162, 187.
  int w = p.width / 64, h = p.height / 8;
  return p.At((code % 64) * w + w / 2, p.height * 3 / 4 + (code / 64) * h + h / 2);
}

} // namespace

TEST(Headless, EveryGraphicsModeIsCapturedAsTheMonitorShowsIt) {
  struct Case {
    int mode, width, height;
    png_uint_32 physX, physY;
  };
  // physX and physY are pixels per unit of length, so 6 to 5 means pixels taller than wide: 320 /
  // 6 by 200 / 5 is a 4:3 screen, as is 640 / 6 by 400 / 5. The other modes are 4:3 with square
  // pixels.
  const Case cases[] = {{1, 320, 200, 6, 5},
                        {2, 640, 400, 6, 5},
                        {3, 640, 480, 1, 1},
                        {4, 800, 600, 1, 1},
                        {5, 1024, 768, 1, 1}};
  for (const Case& c : cases) {
    std::string png = TempPath("mode" + std::to_string(c.mode) + ".png");
    auto r = Pcview({"--headless", "--frames", "3", "--capture", png, std::to_string(c.mode)});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.output, "3 frames shown.\n");
    PNGPICTURE p = ReadPng(png);
    ASSERT_TRUE(p.ok) << c.mode;
    // The capture must keep palette indices; the checks below read pixels as entry numbers, not as
    // colours.
    EXPECT_EQ(p.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.physX, c.physX) << c.mode;
    EXPECT_EQ(p.physY, c.physY) << c.mode;
    ASSERT_EQ(p.palette.size(), 256u);
    // Entry 200 of the colour cube is (255, 0, 204), 235 a grey of 38.
    EXPECT_EQ(p.palette[200], Shown(255, 0, 204));
    // The DAC has six bits per colour, so the grey of 38 is expected back as 36.
    EXPECT_EQ(p.palette[235], Shown(38, 38, 38));
    EXPECT_EQ(p.palette[255], Shown(255, 255, 255));
    // Each palette cell shows its own index.
    for (int i = 0; i < 256; i += 17) {
      int x = (i % 16) * c.width / 16 + c.width / 16 / 2;
      int y = (i / 16) * (c.height * 3 / 4) / 16 + c.height * 3 / 4 / 16 / 2;
      EXPECT_EQ(p.At(x, y), i) << "mode " << c.mode << " entry " << i;
    }
    // The marker of frame 3 starts at column 3 of the bottom rows.
    EXPECT_EQ(p.At(3, c.height - 1), 12);
    // With columns 2 and 7 dark, the marker lies within columns 3 to 6, so one left over from an
    // earlier frame would show.
    EXPECT_EQ(p.At(2, c.height - 1), 0);
    EXPECT_EQ(p.At(7, c.height - 1), 0);
  }
}

TEST(Headless, ScriptedKeysReachIsKeyDownAfterTheirFrame) {
  // The frame 0 line stands after those of frame 2 on purpose: events go by their frame number,
  // not by their place in the script.
  std::string keys = WriteFile(TempPath("keys.txt"), "frame 1 down A\n"
                                                     "frame 2 up A\n"
                                                     "frame 2 down Up\n"
                                                     "frame 0 down Space   # before the first frame\n"
                                                     "frame 3 up Space\n");
  std::string pattern = TempPath("keys-%02d.png");
  auto r = Pcview(
      {"--headless", "--keys", keys, "--frames", "4", "--capture", pattern, "--capture-frames", "1-4", "1"});
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output, "4 frames shown.\n");
  // Palette indices of a key cell, for a key that is down and one that is up.
  const int lit = 255, dark = 8;
  struct Expect {
    int frame;
    int a, up, prefix, space, escape;
  };
  // An event of frame N comes after that frame is shown, so it is first seen in picture N + 1: A
  // goes down at 1 and up at 2 and is lit in picture 2 alone. Space, pressed at frame 0, is lit
  // from the first picture to the third.
  const Expect expected[] = {
      {1, dark, dark, dark, lit, dark},
      {2, lit, dark, dark, lit, dark},
      {3, dark, lit, dark, lit, dark},
      {4, dark, lit, dark, dark, dark},
  };
  for (const Expect& e : expected) {
    PNGPICTURE p = ReadPng(CaptureFileName(pattern, e.frame));
    ASSERT_TRUE(p.ok) << e.frame;
    EXPECT_EQ(KeyCell(p, 0x1E), e.a) << "frame " << e.frame;
    EXPECT_EQ(KeyCell(p, 72), e.up) << "frame " << e.frame;
    // Up arrives as E0h and 48h. 0x60 is E0h without its top bit, so this cell would light if the
    // prefix were taken for a key of its own.
    EXPECT_EQ(KeyCell(p, 0x60), e.prefix) << "frame " << e.frame;
    EXPECT_EQ(KeyCell(p, 0x39), e.space) << "frame " << e.frame;
    EXPECT_EQ(KeyCell(p, 1), e.escape) << "frame " << e.frame;
  }
}

TEST(Headless, RunsAreRepeatableByteForByte) {
  std::string keys = WriteFile(TempPath("again.txt"), "frame 2 down Z\nframe 5 down Left\n");
  std::vector<std::string> first, second;
  for (std::vector<std::string>* files : {&first, &second}) {
    // The comparison gives 1 for the first run and 0 for the second, so the second doesn't
    // overwrite the files of the first.
    std::string pattern = TempPath("again-" + std::to_string(files == &first) + "-%d.png");
    auto r = Pcview({"--keys", keys, "--frames", "6", "--capture", pattern, "--capture-frames", "all", "3"});
    ASSERT_EQ(r.status, 0) << r.error;
    // Whole files are compared, not decoded pixels, so even a time stamp inside the PNG would
    // count as a difference.
    for (int f = 1; f <= 6; ++f)
      files->push_back(ReadFile(CaptureFileName(pattern, f)));
  }
  for (int f = 0; f < 6; ++f) {
    // Two captures that both came out empty would compare as equal.
    EXPECT_FALSE(first[f].empty());
    EXPECT_EQ(first[f], second[f]) << "frame " << f + 1;
  }
  EXPECT_NE(first[0], first[1]); // the marker moves
}

TEST(Headless, SquarePixelsStretchThe200LineMode) {
  std::string png = TempPath("square.png");
  auto r = Pcview({"--headless", "--frames", "1", "--capture", png, "--capture-square", "1"});
  ASSERT_EQ(r.status, 0) << r.error;
  PNGPICTURE p = ReadPng(png);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.width, 320);
  // 200 lines at the 6 to 5 pixel shape become 240, which makes 320 by 240 with equal densities.
  EXPECT_EQ(p.height, 240);
  EXPECT_EQ(p.physX, p.physY);
  EXPECT_EQ(p.At(0, 0), 0);
  EXPECT_EQ(p.At(3 * 20 + 10, 4), 3); // palette cell 3 at the top
}

TEST(Headless, TimedEscapeEndsARunThatWaitsForIt) {
  std::string keys = WriteFile(TempPath("timed.txt"), "ms 30 down Escape\n");
  // No --frames here: the scripted Escape has to end the run.
  auto r = Pcview({"--headless", "--keys", keys, "1"});
  EXPECT_EQ(r.status, 0) << r.error;
  // Leaves the number of frames shown before the key open and checks just that the closing message
  // came.
  EXPECT_NE(r.output.find("frames shown."), std::string::npos);
}

TEST(Headless, EscapeAtFrameZeroShowsNothing) {
  auto r = Pcview({"--headless", "--frames", "0", "1"});
  // A run without frames is a success as long as no capture was asked for; the test of failures
  // has the same run with one.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "0 frames shown.\n");
}

TEST(Headless, FailuresOfTheRun) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* error;
  };
  std::string bad = WriteFile(TempPath("bad.txt"), "frame 1 down A\nframe 2 hold B\n");
  // Status 2 stands for a bad command line or key script, 1 for a capture that could not be made.
  // The last field is a piece of the message, so its full wording may change.
  const Case cases[] = {
      {"bad key script", {"--keys", bad, "--frames", "1", "1"}, 2, "line 2"},
      {"missing key script", {"--keys", TempPath("none.txt"), "1"}, 2, "cannot open"},
      {"frame never shown",
       {"--frames", "2", "--capture", TempPath("n%d.png"), "--capture-frames", "5", "1"},
       1,
       "frame 5"},
      {"nothing shown", {"--frames", "0", "--capture", TempPath("none.png"), "1"}, 1, "no frame"},
      {"text mode", {"--frames", "1", "--capture", TempPath("text.png"), "0"}, 1, "text mode"},
      {"unwritable capture",
       {"--frames", "1", "--capture", "/nonexistent/dir/x.png", "1"},
       1,
       "cannot write"},
      {"wrong host option", {"--capture-frames", "3", "1"}, 2, "need --capture"},
      {"no such mode", {"--frames", "1", "10"}, 2, "not a screen mode"},
  };
  for (const Case& c : cases) {
    auto r = Pcview(c.args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(CapturePng, TinyPictureRoundTrip) {
  MONITORPICTURE picture;
  picture.kind = PCDISPLAYKIND::GRAPHICS;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {0, 1, 2, 3, 4, 5};
  // DAC values run from 0 to 63. Red rises while green falls, so swapped channels would show in
  // the checks below.
  for (int i = 0; i < 256; ++i) {
    picture.dac[i * 3] = static_cast<uint8_t>(i & 63);
    picture.dac[i * 3 + 1] = static_cast<uint8_t>(63 - (i & 63));
    picture.dac[i * 3 + 2] = static_cast<uint8_t>(i >> 2);
  }
  picture.pixelMask = 0xFE; // entry 1 shows as entry 0
  std::string path = TempPath("tiny.png");
  std::string error;
  ASSERT_TRUE(WriteCapturePng(path, picture, false, error)) << error;
  PNGPICTURE p = ReadPng(path);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  // The pixel mask is applied to the palette, not to the pixels: index 1 is still stored as 1, and
  // its palette entry has the colour of entry 0.
  EXPECT_EQ(p.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(p.palette[1], p.palette[0]);
  // Entry 2 holds 2, 61, 0 in six bits; spread to eight these are 8, 244 | 3 = 247 and 0.
  EXPECT_EQ(p.palette[3], (std::array<uint8_t, 3>{8, 247, 0}));     // through the mask: entry 2
  EXPECT_EQ(p.palette[255], (std::array<uint8_t, 3>{251, 4, 255})); // entry 254
  picture.kind = PCDISPLAYKIND::TEXT;
  // The picture is otherwise the one just written, so its kind alone causes the refusal.
  EXPECT_FALSE(WriteCapturePng(path, picture, false, error));
}
