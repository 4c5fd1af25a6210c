// What closing the window types, against programs of the three shapes the
// system has (a frame loop, the two benchmark phases that show nothing, slow
// frames); frame pacing to the emulated display's refresh; numbered
// screenshots; the stop signals; and that no code outside the host includes
// SDL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "host/closingkeys.h"
#include "host/framepacer.h"
#include "host/screenshotfile.h"
#include "host/stopsignals.h"
#include "platform/globals.h"
#include "platform/pc/pcmachine.h"
#include "tests/host/pngread.h"
#include "tests/support/testsupport.h"

namespace {

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs program on a thread of its own while this thread ticks the closing
// keys, as the window's loop does; false if the program has not ended
// within the time (it is then told to give up).
bool EndsAfterClosing(const std::function<void(CLOSINGKEYS&, const std::atomic<bool>&)>& program) {
  ThePC().Reset();
  CLOSINGKEYS closing([](uint8_t b) { ThePC().RaiseKeyboardInterrupt(b); });
  std::atomic<bool> giveUp{false}, done{false};
  std::thread worker([&] {
    keyboardInput.Init();
    program(closing, giveUp);
    keyboardInput.DeInit();
    done = true;
  });
  // Wait until the program holds the keyboard, then close.
  while (ThePC().Vector(9).offset == ThePC().BiosKeyboardVector().offset)
    std::this_thread::yield();
  closing.Start(NowUs());
  const int64_t end = NowUs() + 20000000; // generous on a busy machine
  while (!done && NowUs() < end) {
    closing.Tick(NowUs());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  giveUp = true;
  worker.join();
  return NowUs() < end;
}

} // namespace

// The first stop signal only raises the request; the second ends the
// process by its own default action. In a child process of its own.
TEST(StopSignals, TheFirstAsksTheSecondEnds) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      STOPSIGNALS::Install();
      if (STOPSIGNALS::Requested())
        _exit(3);
      raise(number);
      if (!STOPSIGNALS::Requested())
        _exit(4);
      raise(number);
      _exit(5); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), number);
  }
}

TEST(ClosingKeys, AFrameLoopEndsAtItsNextFrame) {
  int framesAfterClose = -1;
  EXPECT_TRUE(EndsAfterClosing([&](CLOSINGKEYS& closing, const std::atomic<bool>& giveUp) {
    while (!keyboardInput.IsKeyDown(1) && !giveUp) {
      if (closing.Started())
        ++framesAfterClose;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      closing.OnFrameShown();
    }
  }));
  EXPECT_LE(framesAfterClose, 1);
}

TEST(ClosingKeys, FramesSlowerThanTheHoldStillSeeEscape) {
  // Each frame outlasts the time Escape is held before it is let go.
  constexpr auto frameTime = std::chrono::microseconds(CLOSINGKEYS::HOLD_US + CLOSINGKEYS::GAP_US / 2);
  int frames = 0;
  EXPECT_TRUE(EndsAfterClosing([&](CLOSINGKEYS& closing, const std::atomic<bool>& giveUp) {
    while (!keyboardInput.IsKeyDown(1) && !giveUp) {
      ++frames;
      std::this_thread::sleep_for(frameTime);
      closing.OnFrameShown();
    }
  }));
  EXPECT_LE(frames, 2);
}

TEST(ClosingKeys, BothBenchmarkPhasesEnd) {
  long phase1 = 0, phase2 = 0;
  bool waitedForRelease = false;
  EXPECT_TRUE(EndsAfterClosing([&](CLOSINGKEYS&, const std::atomic<bool>& giveUp) {
    // The benchmark's shape: draw until Escape, wait while it is held, draw
    // until Escape again; nothing is shown.
    while (keyboardInput.IsKeyDown(1) != 1 && !giveUp)
      ++phase1;
    while (keyboardInput.IsKeyDown(1) != 0 && !giveUp)
      waitedForRelease = true;
    while (keyboardInput.IsKeyDown(1) != 1 && !giveUp)
      ++phase2;
  }));
  EXPECT_TRUE(waitedForRelease);
  EXPECT_GT(phase2, 0);
}

TEST(FramePacer, OneFramePerRefreshOfTheEmulatedDisplay) {
  // Refreshes start every 1/70 s: 0, 14286, 28572, 42858 ... microseconds.
  EXPECT_EQ(FRAMEPACER::RefreshStart(0), 0);
  EXPECT_EQ(FRAMEPACER::RefreshStart(1), 14286);
  EXPECT_EQ(FRAMEPACER::RefreshStart(70), 1000000);
  FRAMEPACER pacer;
  struct Step {
    int64_t shownAt, due;
  };
  const Step steps[] = {
      {0, 0},           // the first of its refresh goes on
      {1000, 14286},    // a second in the same refresh waits for the next
      {14300, 28572},   // it went on at the next refresh: this one waits again
      {40000, 42858},   // still in the refresh of the last one shown
      {100000, 100000}, // slower than the display: never held back further
      {114300, 114300},
      {114400, 128572},
  };
  for (const Step& s : steps)
    EXPECT_EQ(pacer.DueAt(s.shownAt), s.due) << "frame at " << s.shownAt;
}

TEST(Screenshot, NumberedPalettedPngsThatOverwriteNothing) {
  std::string folder = testsupport::TempPath("screenshots");
  std::filesystem::create_directories(folder);
  testsupport::WriteFile(folder + "/demo-0001.png", "not ours");
  testsupport::WriteFile(folder + "/demo-0003.png", "not ours either");
  MONITORPICTURE p;
  p.kind = PCDISPLAYKIND::GRAPHICS;
  p.width = 4;
  p.height = 2;
  p.pixels = {0, 1, 2, 3, 4, 5, 6, 7};
  p.dac[3 * 5 + 1] = 63;
  std::string error;
  EXPECT_EQ(SaveScreenshot(p, folder, "demo", error), folder + "/demo-0002.png") << error;
  EXPECT_EQ(SaveScreenshot(p, folder, "demo", error), folder + "/demo-0004.png") << error;
  EXPECT_EQ(testsupport::ReadFile(folder + "/demo-0001.png"), "not ours");
  EXPECT_EQ(testsupport::ReadFile(folder + "/demo-0003.png"), "not ours either");
  PNGPICTURE shot = ReadPng(folder + "/demo-0002.png");
  ASSERT_TRUE(shot.ok);
  EXPECT_EQ(shot.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(shot.width, 4);
  EXPECT_EQ(shot.height, 2);
  EXPECT_EQ(shot.At(1, 1), 5);
  EXPECT_EQ(shot.palette[5], (std::array<uint8_t, 3>{0, 255, 0}));

  MONITORPICTURE text;
  EXPECT_EQ(SaveScreenshot(text, folder, "demo", error), "");
  EXPECT_NE(error.find("text mode"), std::string::npos);
  EXPECT_EQ(SaveScreenshot(p, folder + "/missing", "demo", error), "");
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder + "/demo-0005.png"));
}

TEST(HostLayer, NoCodeOutsideTheHostIncludesSdl) {
  namespace fs = std::filesystem;
  const fs::path root = CORV_SOURCE_DIR;
  std::vector<std::string> offenders;
  for (const char* folder : {"platform", "graphics", "imageio", "scene", "raster", "modelio", "app", "tools", "bench",
                             "tests", "fuzz"}) {
    if (!fs::exists(root / folder))
      continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp"))
        continue;
      std::ifstream in(e.path());
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string hash, header;
        if (words >> hash >> header && hash == "#include" &&
            (header.rfind("<SDL", 0) == 0 || header.rfind("\"SDL", 0) == 0))
          offenders.push_back(fs::relative(e.path(), root).string() + ": " + line);
      }
    }
  }
  EXPECT_TRUE(offenders.empty()) << offenders.front();
}
