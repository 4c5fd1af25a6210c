// GRAFIX::PlayFLIC on the emulated PC: which frames reach the monitor, in
// what order, with which palette and how many retraces apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/grafix.h"
#include "imageio/flicfile.h"
#include "platform/pc/pcmachine.h"
#include "platform/pc/vgastatus.h"
#include "tests/imageio/flicbuilder.h"
#include "tests/support/pcfixture.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::Bytes;
using testsupport::Chunk;
using testsupport::Flic;
using testsupport::Frame;

// Notes the 4 x 2 block at (10, 20), DAC entry 4 and the time of every frame
// the monitor shows.
class CAPTURE : public PCHOSTLISTENER {
public:
  // Reads the picture back from the monitor, so a frame counts once it is on the screen and not
  // merely decoded. The low four bits of a pixel give one hex digit and a slash parts the two
  // rows, so frame 1 becomes "1211/1111".
  void OnFrameShown(uint64_t) override {
    MONITORPICTURE p;
    ThePC().Monitor().Read(p);
    std::string block;
    for (int y = 20; y < 22; ++y) {
      for (int x = 10; x < 14; ++x)
        block += "0123456789ABCDEF"[p.pixels[y * p.width + x] & 15];
      if (y == 20)
        block += '/';
    }
    blocks.push_back(block);
    // A DAC entry takes three values, so index 12 is the red of entry 4. The DAC keeps 6 bits: 160
    // from the file arrives as 40, and 252 as 63.
    entry4.push_back(p.dac[12]);
    // Retrace numbers instead of times make the gaps between frames exact whole numbers.
    retraces.push_back(VGASTATUS::FrameAt(ThePC().ClockMicroseconds()));
  }
  std::vector<std::string> blocks;
  std::vector<int> entry4;
  std::vector<int64_t> retraces;
};

// Frame i sets pixel (i, 0); frame 0 fills with 1 and sets colours 1 to 4,
// frame 3 changes colour 4.
Bytes Animation(int type, int speed) {
  // One packet that skips entry 0 and sets four entries; entry 4 gets red 4 * 40 = 160.
  Bytes colours = {1, 0, 1, 4};
  for (int i = 1; i <= 4; ++i)
    colours.insert(colours.end(), {uint8_t(40 * i), uint8_t(8 * i), 0});
  auto pixel = [](int x, uint8_t v) {
    return Chunk(FLIC_CHUNK_BYTE_DELTA, {0, 0, 1, 0, 1, uint8_t(x), 1, v});
  };
  return Flic(type, 4, 4, 2, speed,
              {Frame({Chunk(FLIC_CHUNK_COLOR_8BIT, colours), Chunk(FLIC_CHUNK_RAW, Bytes(8, 1))}),
               Frame({pixel(1, 2)}), Frame({pixel(2, 3)}),
               Frame({Chunk(FLIC_CHUNK_COLOR_8BIT, {1, 0, 4, 1, 252, 0, 0}), pixel(3, 4)})});
}

class PlayFlic : public PCTEST {
protected:
  void SetUp() override {
    PCTEST::SetUp();
    // Time moves on with the clock readings, so a wait that polls the clock comes to an end.
    clock.SetStepPerReading(40);
    pc.SetClock(&clock);
    pc.SetListener(&capture);
    int mode = 1;
    ASSERT_EQ(g.SetDisplay(&mode), 1);
  }
  void Load(int type = 0xAF11, int speed = 5) {
    std::string path = testsupport::WriteFile(testsupport::TempPath("play.fli"),
                                              testsupport::AsString(Animation(type, speed)));
    ASSERT_EQ(flic.Load(path.c_str()), 1);
  }
  // The corners (0, 0) and (3, 1) are inclusive and span the whole 4 x 2 picture. The target (10,
  // 20) must stay equal to the block that CAPTURE reads.
  void Play(int first, int last, int flags, FLICCALLBACK callback = nullptr) {
    g.PlayFLIC(&flic, 0, 0, 3, 1, 10, 20, first, last, flags, callback);
  }
  // Retraces between one shown frame and the next.
  std::vector<int64_t> Gaps() const {
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < capture.retraces.size(); ++i)
      gaps.push_back(capture.retraces[i] - capture.retraces[i - 1]);
    return gaps;
  }
  MANUALCLOCK clock;
  CAPTURE capture;
  GRAFIX g;
  FLICFILE flic;
};

const std::string F0 = "1111/1111", F1 = "1211/1111", F2 = "1231/1111", F3 = "1234/1111";

TEST_F(PlayFlic, AllFramesOnceAtTheFileSpeed) {
  Load(0xAF11, 5);
  // Flag 8 overrides the range: 7 to 9 lies outside the four frames, yet all four are shown.
  Play(7, 9, 8);
  EXPECT_EQ(capture.blocks, (std::vector<std::string>{F0, F1, F2, F3}));
  // The palette reaches the DAC (6-bit) with the frame that sets it.
  EXPECT_EQ(capture.entry4, (std::vector<int>{40, 40, 40, 63}));
  // An FLI waits its speed + 1 retraces per frame.
  EXPECT_EQ(Gaps(), (std::vector<int64_t>{6, 6, 6}));
  // The position rests one past the last frame instead of returning to 0.
  EXPECT_EQ(flic.GetFrame(), 4);
  EXPECT_EQ(flic.IsPalChanged(), 0);
}

TEST_F(PlayFlic, FlcFilesAndTheSpeedOverride) {
  Load(0xAF12, 171);
  Play(0, 3, 0);
  EXPECT_EQ(Gaps(), (std::vector<int64_t>{2, 2, 2}));
  // Without this the pause between the two runs would count as a gap.
  capture.retraces.clear();
  flic.SetSpeed(3);
  Play(0, 3, 0);
  EXPECT_EQ(Gaps(), (std::vector<int64_t>{4, 4, 4}));
}

TEST_F(PlayFlic, FrameRangesAndLooping) {
  Load();
  // In the second case 5 modulo 4 is 1, which lies below first, and frame 2 is still shown once.
  // When looping from 3 back to 2, the second F2 must have lost the pixel that frame 3 drew.
  struct Case {
    const char* what;
    int first, last, flags, loopLimit;
    std::vector<std::string> shown;
  } cases[] = {
      {"a range", 1, 2, 0, -1, {F1, F2}},
      {"last beyond the end is taken modulo the frames", 2, 5, 0, -1, {F2}},
      {"first beyond the end shows nothing", 4, 9, 0, -1, {}},
      {"looping twice", 2, 3, 2, 2, {F2, F3, F2, F3}},
      {"looping all frames once", 0, 0, 2 | 8, 1, {F0, F1, F2, F3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture.blocks.clear();
    // Each case starts from the same position, whatever the case before left behind.
    flic.SetFrame(0);
    flic.SetLoopLimit(c.loopLimit);
    Play(c.first, c.last, c.flags);
    EXPECT_EQ(capture.blocks, c.shown);
  }
}

TEST_F(PlayFlic, SingleFrameFlags) {
  Load();
  Play(0, 0, 1); // the current frame, moving on
  Play(0, 0, 1);
  EXPECT_EQ(flic.GetFrame(), 2);
  Play(0, 0, 4); // the current frame again, staying
  EXPECT_EQ(flic.GetFrame(), 2);
  EXPECT_EQ(capture.blocks, (std::vector<std::string>{F0, F1, F2}));
  EXPECT_EQ(Gaps().size(), 2u);
}

int stopAfter = 0;
// The callback is handed just the animation, so the count lives outside it. From 6 the sixth call
// reaches 0 and returns true; six pictures in the test mean one call per shown frame.
int StopCounting(FLICFILE*) {
  return --stopAfter <= 0;
}

TEST_F(PlayFlic, TheCallbackStopsAnEndlessLoop) {
  Load();
  stopAfter = 6;
  Play(0, 3, 2 | 8, StopCounting); // loop limit -1: only the callback ends it
  EXPECT_EQ(capture.blocks, (std::vector<std::string>{F0, F1, F2, F3, F0, F1}));
}

TEST_F(PlayFlic, AFrameThatCannotBeDecodedEndsTheLoop) {
  std::string path = testsupport::WriteFile(
      testsupport::TempPath("bad.fli"),
      testsupport::AsString(
          Flic(0xAF11, 2, 4, 2, 0, {Frame({Chunk(FLIC_CHUNK_RAW, Bytes(8, 1))}), Frame({Chunk(5, {})})})));
  ASSERT_EQ(flic.Load(path.c_str()), 1);
  // The file loads, and its second frame fails only when played. There is no callback and no loop
  // limit is set, so the failed frame is what must end this loop.
  Play(0, 1, 2 | 8);
  EXPECT_EQ(capture.blocks, (std::vector<std::string>{F0}));
}

TEST_F(PlayFlic, NothingWithoutADriverOrAnAnimation) {
  Load();
  // This object never had SetDisplay called, unlike g, which has a display but gets no animation
  // in the second call.
  GRAFIX noDriver;
  noDriver.PlayFLIC(&flic, 0, 0, 3, 1, 0, 0, 0, 3, 8, nullptr);
  g.PlayFLIC(nullptr, 0, 0, 3, 1, 0, 0, 0, 3, 8, nullptr);
  EXPECT_TRUE(capture.blocks.empty());
  EXPECT_EQ(flic.GetFrame(), 0);
}

} // namespace
