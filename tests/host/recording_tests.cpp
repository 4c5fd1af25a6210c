// Recordings of window runs under an X server of the test's own: a flight
// flown with real key events and ended by the window's close button is
// written as a key script that, replayed headless, shows exactly the frames
// the window's video holds; F11 starts and stops a recording named like the
// screenshots, says so in the title, and its key script replays the run to
// the frame where it stopped. A stop signal ends a recorded run as the close
// button does.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "imageio/flicfile.h"
#include "tests/host/childprocess.h"
#include "tests/host/xsession.h"
#include "tests/support/testsupport.h"
#include "tests/support/videoreaders.h"

namespace {

constexpr int kWaitMs = 30000; // generous: the machine may be busy

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class RecordingTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string why;
    server = XSERVER::Shared(why);
    if (server == nullptr)
      GTEST_SKIP() << "no X server for the window tests: " << why;
    x = std::make_unique<XCONNECTION>(server->Display());
    ASSERT_TRUE(x->IsOpen()) << "cannot connect to " << server->Display();
  }

  void Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    ASSERT_TRUE(
        child.Start(program, args, WindowProgramEnvironment(server->Display()), {"WAYLAND_DISPLAY"}, folder));
  }

  // A key held for a while, as a person would.
  void Tap(const std::string& key, int ms) {
    x->Key(key, true);
    Sleep(ms);
    x->Key(key, false);
  }

  XSERVER* server = nullptr;
  std::unique_ptr<XCONNECTION> x;
  CHILDPROCESS child;
};

int FrameCount(const std::string& flc) {
  FLICFILE flic;
  return flic.Load(flc.c_str()) == 1 ? flic.GetNumFrames() : -1;
}

} // namespace

TEST_F(RecordingTest, AWindowRunEndedByItsCloseButtonReplaysHeadlessToTheSameFrames) {
  const std::string keys = testsupport::TempPath("window-flight.keys");
  const std::string windowVideo = testsupport::TempPath("window-flight.flc");
  const std::string replayVideo = testsupport::TempPath("window-flight-replay.flc");
  Start(testsupport::CorvandelPath(), {"--record-keys", keys, "--capture-video", windowVideo, "hills.cfg"},
        CORV_SAMPLES_DIR);
  const unsigned long window = x->WaitForWindow("corvandel - 320x200, mode 13h", kWaitMs);
  ASSERT_NE(window, 0u) << child.Error();
  x->Focus(window);
  Sleep(200);
  x->Key("a", true); // forward, and a turn on the way
  Sleep(250);
  Tap("Left", 200);
  Sleep(100);
  x->Key("a", false);
  Tap("w", 60); // wireframe
  Sleep(150);
  x->Close(window);
  ASSERT_EQ(child.Wait(kWaitMs), 0) << child.Error();

  const std::string script = testsupport::ReadFile(keys);
  EXPECT_EQ(script.rfind("# Key recording of corvandel 2.0: hills.cfg\n", 0), 0u) << script;
  for (const char* key : {"A", "Left", "W", "Escape"})
    EXPECT_TRUE(std::regex_search(script, std::regex(std::string("\nframe [0-9]+ down ") + key + "\n")))
        << key << " in\n"
        << script;
  testsupport::RunResult replay = testsupport::RunProgram(
      testsupport::CorvandelPath(), {"--keys", keys, "--capture-video", replayVideo, "hills.cfg"},
      CORV_SAMPLES_DIR);
  ASSERT_EQ(replay.status, 0) << replay.error;
  const int frames = FrameCount(windowVideo);
  EXPECT_GT(frames, 20);
  EXPECT_EQ(FrameCount(replayVideo), frames);
  EXPECT_TRUE(testsupport::ReadFile(windowVideo) == testsupport::ReadFile(replayVideo))
      << "the replay shows other frames than the window did";
}

TEST_F(RecordingTest, AStopSignalEndsTheWindowRunAndTheRecordingIsWritten) {
  const std::string keys = testsupport::TempPath("window-signal.keys");
  const std::string windowVideo = testsupport::TempPath("window-signal.flc");
  const std::string replayVideo = testsupport::TempPath("window-signal-replay.flc");
  Start(testsupport::CorvandelPath(), {"--record-keys", keys, "--capture-video", windowVideo, "lowpoly.cfg"},
        CORV_SAMPLES_DIR);
  const unsigned long window = x->WaitForWindow("corvandel - 320x200, mode 13h", kWaitMs);
  ASSERT_NE(window, 0u) << child.Error();
  x->Focus(window);
  Sleep(150);
  Tap("Right", 200);
  Sleep(100);
  ASSERT_TRUE(child.Running());
  child.Signal(SIGINT);
  ASSERT_EQ(child.Wait(kWaitMs), 0) << child.Error();
  const std::string script = testsupport::ReadFile(keys);
  EXPECT_TRUE(std::regex_search(script, std::regex("\nframe [0-9]+ down Right\n"))) << script;
  EXPECT_TRUE(std::regex_search(script, std::regex("\nframe [0-9]+ down Escape\n"))) << script;
  testsupport::RunResult replay = testsupport::RunProgram(
      testsupport::CorvandelPath(), {"--keys", keys, "--capture-video", replayVideo, "lowpoly.cfg"},
      CORV_SAMPLES_DIR);
  ASSERT_EQ(replay.status, 0) << replay.error;
  EXPECT_GT(FrameCount(windowVideo), 10);
  EXPECT_TRUE(testsupport::ReadFile(windowVideo) == testsupport::ReadFile(replayVideo));
}

TEST_F(RecordingTest, AProgramThatShowsNoFramesGetsItsKeysByTheClock) {
  // The benchmark waits for Escape, then for its release, then for Escape
  // again, showing no frame: closing the window must still end it.
  const std::string keys = testsupport::TempPath("window-benchmark.keys");
  Start(testsupport::CorvandelPath(), {"--record-keys", keys, "lowpoly.cfg", "/b"}, CORV_SAMPLES_DIR);
  const unsigned long window = x->WaitForWindow("corvandel - 320x200, mode 13h", kWaitMs);
  ASSERT_NE(window, 0u) << child.Error();
  Sleep(100);
  x->Close(window);
  ASSERT_EQ(child.Wait(kWaitMs), 0) << child.Error();
  EXPECT_NE(child.Output().find("2. Frame rate was"), std::string::npos) << child.Output();
  const std::string script = testsupport::ReadFile(keys);
  EXPECT_TRUE(std::regex_search(script, std::regex("\nms [0-9]+ down Escape\nms [0-9]+ up Escape\n")))
      << script;
}

TEST_F(RecordingTest, F11RecordsAVideoAndTheKeysThatReplayTheRunToItsEnd) {
  const std::string folder = testsupport::FreshDir("f11-recording");
  Start(PCVIEW_EXE, {"1"}, folder);
  const unsigned long window = x->WaitForWindow("pcview - 320x200, mode 13h", kWaitMs);
  ASSERT_NE(window, 0u) << child.Error();
  x->Focus(window);
  Sleep(100);
  Tap("F11", 50);
  EXPECT_NE(x->WaitForWindow("pcview - 320x200, mode 13h - recording (F11 stops)", kWaitMs), 0u)
      << child.Error();
  Tap("space", 100);
  Sleep(200);
  Tap("F11", 50);
  EXPECT_NE(x->WaitForWindow("pcview - 320x200, mode 13h", kWaitMs), 0u);
  ASSERT_TRUE(
      WaitUntil([&] { return child.Error().find("recording saved to") != std::string::npos; }, kWaitMs))
      << child.Error();
  x->Key("Escape", true);
  ASSERT_EQ(child.Wait(kWaitMs), 0) << child.Error();
  x->Key("Escape", false);
  EXPECT_EQ(testsupport::ListDir(folder), (std::vector<std::string>{"pcview-0001.gif", "pcview-0001.keys"}));

  // The script names the video's frames and ends the replay at the last.
  const std::string script = testsupport::ReadFile(folder + "/pcview-0001.keys");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(script, m, std::regex("shows frames ([0-9]+) to ([0-9]+)\\.\n"))) << script;
  const int from = std::stoi(m[1]), to = std::stoi(m[2]);
  EXPECT_TRUE(std::regex_search(script, std::regex("\nframe [0-9]+ down Space\n"))) << script;
  EXPECT_NE(script.find("\nframe " + std::to_string(to) + " down Escape # the recording ended here\n"),
            std::string::npos)
      << script;
  const std::string replay = folder + "/replay.flc";
  testsupport::RunResult run = testsupport::RunProgram(
      PCVIEW_EXE, {"--keys", folder + "/pcview-0001.keys", "--capture-video", replay, "1"});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(FrameCount(replay), to);
  // One frame in two, from the first recorded.
  std::string durations, why;
  const std::string gif = testsupport::PillowFrames(folder + "/pcview-0001.gif", durations, why);
  if (gif.empty())
    GTEST_SKIP() << why;
  EXPECT_EQ(gif.size(), static_cast<size_t>((to - from) / 2 + 1) * 320 * 200 * 3);
}
