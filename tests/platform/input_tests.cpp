// INPUT on the emulated keyboard interrupt: make and break codes, prefixes,
// install and removal, and bytes that arrive from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/globals.h"
#include "tests/support/pcfixture.h"

namespace {

// Feeds scan code bytes to the emulated keyboard interrupt and asks INPUT which keys are down.
// Init puts INPUT's routine on vector 9; the routine updates a table that IsKeyDown reads, and a
// break code is the make code with bit 7 set. After DeInit the BIOS routine has the vector again
// and bytes no longer touch the table. TearDown removes the keyboard first, while the machine it
// is hooked into is still there.
class InputTest : public PCTEST {
protected:
  void TearDown() override {
    keyboard.DeInit();
    PCTEST::TearDown();
  }
  void Send(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
      pc.RaiseKeyboardInterrupt(b);
  }
  INPUT keyboard;
};

struct VectorLog : PCHOSTLISTENER {
  std::vector<int> vectors;
  void OnVectorSet(uint8_t v) override { vectors.push_back(v); }
};

} // namespace

TEST_F(InputTest, MakeAndBreakCodesSetAndClearTheirEntries) {
  ASSERT_EQ(keyboard.Init(), 1);
  struct Step {
    uint8_t byte;
    // The entry to look at after the byte: 0x9E without bit 7 is 0x1E, and 0xC8 without it is 48h,
    // or 72.
    int code;
    int down;
  };
  const Step steps[] = {
      {0x1E, 0x1E, 1}, {0x1E, 0x1E, 1}, {0x1E, 0x1E, 1}, // auto-repeat keeps it down
      {0x9E, 0x1E, 0},                                   // one break releases it
      {0x48, 72, 1},   {0xE0, 0x60, 0}, {0xC8, 72, 0},   // keypad 8 and grey up share entry 72
      {0x01, 1, 1},    {0x81, 1, 0},
  };
  for (const Step& s : steps) {
    pc.RaiseKeyboardInterrupt(s.byte);
    EXPECT_EQ(keyboard.IsKeyDown(s.code), s.down) << std::hex << int(s.byte);
  }
}

TEST_F(InputTest, PrefixBytesClearEntries60hAnd61h) {
  ASSERT_EQ(keyboard.Init(), 1);
  // Sets both entries as if they were keys. E0h and E1h are these codes with bit 7 set, so as
  // prefixes they act as breaks and clear them.
  Send({0x60, 0x61});
  EXPECT_EQ(keyboard.IsKeyDown(0x60), 1);
  EXPECT_EQ(keyboard.IsKeyDown(0x61), 1);
  Send({0xE0, 0x48});
  EXPECT_EQ(keyboard.IsKeyDown(0x60), 0);
  EXPECT_EQ(keyboard.IsKeyDown(72), 1);
  Send({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}); // Pause
  EXPECT_EQ(keyboard.IsKeyDown(0x61), 0);
  EXPECT_EQ(keyboard.IsKeyDown(0x1D), 0);
  EXPECT_EQ(keyboard.IsKeyDown(0x45), 0);
}

TEST_F(InputTest, PressAndReleaseBetweenPollsIsNeverSeen) {
  ASSERT_EQ(keyboard.Init(), 1);
  pc.SendKey(PCKEY::SPACE, true);
  pc.SendKey(PCKEY::SPACE, false);
  // The table holds the present state and no history, so the tap leaves no trace.
  EXPECT_EQ(keyboard.IsKeyDown(0x39), 0);
}

// The machine learns which keys the program has looked at since a byte:
// what lets a host hold a quick tap until it has been seen. A byte held back
// while interrupts are off counts only once it is delivered.
TEST_F(InputTest, TheMachineKnowsWhichKeysWereReadSinceAByte) {
  ASSERT_EQ(keyboard.Init(), 1);
  pc.RaiseKeyboardInterrupt(0x21);
  // Taken after the byte was raised, so only reads later than that byte count.
  const uint64_t pressed = pc.KeyBytesRaised();
  EXPECT_FALSE(pc.KeyReadSince(0x21, pressed));
  keyboard.IsKeyDown(0x1E);
  EXPECT_FALSE(pc.KeyReadSince(0x21, pressed)) << "another key was read";
  EXPECT_EQ(keyboard.IsKeyDown(0x21), 1);
  EXPECT_TRUE(pc.KeyReadSince(0x21, pressed));

  pc.DisableInterrupts();
  pc.RaiseKeyboardInterrupt(0xA1);
  const uint64_t released = pc.KeyBytesRaised();
  // The break code is still waiting, so the key reads as down until interrupts are enabled.
  EXPECT_EQ(keyboard.IsKeyDown(0x21), 1);
  EXPECT_FALSE(pc.KeyReadSince(0x21, released)) << "read before the byte was delivered";
  pc.EnableInterrupts();
  EXPECT_EQ(keyboard.IsKeyDown(0x21), 0);
  EXPECT_TRUE(pc.KeyReadSince(0x21, released));
}

TEST_F(InputTest, AKeyHeldAtInitReadsUpUntilItsNextMakeCode) {
  ASSERT_EQ(keyboard.Init(), 1);
  Send({0x1E});
  keyboard.DeInit();
  // Init starts from an empty table; the entry set before DeInit does not survive it.
  ASSERT_EQ(keyboard.Init(), 1);
  EXPECT_EQ(keyboard.IsKeyDown(0x1E), 0);
  Send({0x1E});
  EXPECT_EQ(keyboard.IsKeyDown(0x1E), 1);
}

TEST_F(InputTest, TheTableIsFrozenAfterDeInit) {
  ASSERT_EQ(keyboard.Init(), 1);
  Send({0x2C});
  keyboard.DeInit();
  EXPECT_EQ(keyboard.IsInstalled(), 0);
  Send({0xAC}); // now the BIOS routine takes it
  EXPECT_EQ(keyboard.IsKeyDown(0x2C), 1);
  EXPECT_EQ(pc.Vector(9).offset, pc.BiosKeyboardVector().offset);
  EXPECT_EQ(pc.Pic().InService(), 0);
}

TEST_F(InputTest, TheRoutineAcknowledgesEveryByteAndEndsTheInterrupt) {
  ASSERT_EQ(keyboard.Init(), 1);
  Send({0x10, 0x90, 0x11});
  EXPECT_EQ(pc.Keyboard().Acknowledged(), 3u);
  EXPECT_EQ(pc.Pic().EndOfInterrupts(), 3u);
  EXPECT_EQ(pc.Pic().InService(), 0);
  EXPECT_EQ(pc.KeyBytesLost(), 0u);
}

TEST_F(InputTest, DestroyingTheObjectWhileInstalledRestoresTheVector) {
  VectorLog log;
  pc.SetListener(&log);
  {
    // The inner braces destroy the object without a DeInit call, so its destructor must give the
    // vector back.
    INPUT local;
    local.Init();
    EXPECT_NE(pc.Vector(9).offset, pc.BiosKeyboardVector().offset);
    EXPECT_EQ(pc.Vector(9).selector, 0x000F);
  }
  EXPECT_EQ(pc.Vector(9).selector, pc.BiosKeyboardVector().selector);
  EXPECT_EQ(pc.Vector(9).offset, pc.BiosKeyboardVector().offset);
  // Vector 9 is set twice: once by Init, once by the destructor.
  EXPECT_EQ(log.vectors, (std::vector<int>{9, 9}));
}

TEST_F(InputTest, CodesOutsideTheTableReadUp) {
  ASSERT_EQ(keyboard.Init(), 1);
  // The table covers 0 to 127; these are the nearest codes on either side.
  EXPECT_EQ(keyboard.IsKeyDown(-1), 0);
  EXPECT_EQ(keyboard.IsKeyDown(128), 0);
}

TEST_F(InputTest, BytesFromAnotherThreadReachWaitForKey) {
  // This is the global object, not the fixture's, so TearDown does not remove it and the test must
  // do so itself.
  ASSERT_EQ(keyboardInput.Init(), 1);
  std::atomic<bool> done{false};
  std::thread typist([&] {
    for (int i = 0; i < 2000; ++i) {
      pc.SendKey(PCKEY::A, true);
      pc.SendKey(PCKEY::A, false);
    }
    // Escape comes last and is never released, so the wait cannot miss it between two polls.
    pc.SendKey(PCKEY::ESCAPE, true);
    done = true;
  });
  keyboardInput.WaitForKey(1);
  // The wait may end before the thread has set its flag, so the flag is read only after the join.
  typist.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(keyboardInput.IsKeyDown(0x1E), 0);
  EXPECT_EQ(pc.KeyBytesLost(), 0u);
  keyboardInput.DeInit();
}
