// What closing the window types, against programs of the three shapes the
// system has (a frame loop, the two benchmark phases that show nothing, slow
// frames).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "host/closingkeys.h"
#include "platform/globals.h"
#include "platform/pc/pcmachine.h"

namespace {

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs program on a thread of its own while this thread ticks the closing
// keys, as the window's loop does; false if the program has not ended
// within the time (it is then told to give up). With closeFirst the window
// is closed before the program has taken the keyboard.
bool EndsAfterClosing(const std::function<void(CLOSINGKEYS&, const std::atomic<bool>&)>& program,
                      bool closeFirst = false) {
  ThePC().Reset();
  CLOSINGKEYS closing([](uint8_t b) { ThePC().RaiseKeyboardInterrupt(b); });
  std::atomic<bool> giveUp{false}, done{false};
  if (closeFirst)
    closing.Start(NowUs());
  std::thread worker([&] {
    keyboardInput.Init();
    program(closing, giveUp);
    keyboardInput.DeInit();
    done = true;
  });
  // Wait until the program holds the keyboard, then close. A program that
  // saw the early press may already have ended and handed the keyboard back.
  while (!done && ThePC().Vector(9).offset == ThePC().BiosKeyboardVector().offset)
    std::this_thread::yield();
  closing.Start(NowUs());                 // does nothing when closed first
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

TEST(ClosingKeys, AFrameLoopEndsWhenClosedBeforeItTookTheKeyboard) {
  // The first press reaches no handler of the program's; its frames must
  // still see Escape.
  EXPECT_TRUE(EndsAfterClosing(
      [&](CLOSINGKEYS& closing, const std::atomic<bool>& giveUp) {
        while (!keyboardInput.IsKeyDown(1) && !giveUp) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          closing.OnFrameShown();
        }
      },
      true));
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
