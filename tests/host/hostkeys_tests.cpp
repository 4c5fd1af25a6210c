// The window's keys: SDL scancodes (USB HID usage numbers) to scan code
// set 1 bytes by position, and the feed that keeps host keys, auto-repeat
// and stray releases from the program.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/hostkeymap.h"
#include "host/hostoptions.h"
#include "host/keyboardfeed.h"

using Bytes = std::vector<uint8_t>;

namespace {

// USB HID usage numbers, as SDL numbers its scancodes.
enum USAGE : int {
  U_A = 4,
  U_B = 5,
  U_C = 6,
  U_Z = 29,
  U_1 = 30,
  U_0 = 39,
  U_RETURN = 40,
  U_ESCAPE = 41,
  U_BACKSPACE = 42,
  U_TAB = 43,
  U_SPACE = 44,
  U_MINUS = 45,
  U_BACKSLASH = 49,
  U_NONUSHASH = 50,
  U_GRAVE = 53,
  U_SLASH = 56,
  U_CAPSLOCK = 57,
  U_F1 = 58,
  U_F10 = 67,
  U_F11 = 68,
  U_F12 = 69,
  U_PRINTSCREEN = 70,
  U_SCROLLLOCK = 71,
  U_PAUSE = 72,
  U_INSERT = 73,
  U_HOME = 74,
  U_PAGEUP = 75,
  U_DELETE = 76,
  U_END = 77,
  U_PAGEDOWN = 78,
  U_RIGHT = 79,
  U_LEFT = 80,
  U_DOWN = 81,
  U_UP = 82,
  U_NUMLOCK = 83,
  U_KP_DIVIDE = 84,
  U_KP_MULTIPLY = 85,
  U_KP_MINUS = 86,
  U_KP_PLUS = 87,
  U_KP_ENTER = 88,
  U_KP_1 = 89,
  U_KP_8 = 96,
  U_KP_0 = 98,
  U_KP_PERIOD = 99,
  U_NONUSBACKSLASH = 100,
  U_APPLICATION = 101,
  U_F13 = 104,
  U_MUTE = 127,
  U_LCTRL = 224,
  U_LSHIFT = 225,
  U_LALT = 226,
  U_LGUI = 227,
  U_RCTRL = 228,
  U_RSHIFT = 229,
  U_RALT = 230,
  U_RGUI = 231,
  U_F = 9,
  U_S = 22,
  U_T = 23,
};

} // namespace

TEST(HostKeyMap, KeysSendTheirSetOneBytesByPosition) {
  struct Case {
    int usage;
    Bytes press, release;
  };
  const Case cases[] = {
      {U_ESCAPE, {0x01}, {0x81}},
      {U_1, {0x02}, {0x82}},
      {U_0, {0x0B}, {0x8B}},
      {U_MINUS, {0x0C}, {0x8C}},
      {U_BACKSPACE, {0x0E}, {0x8E}},
      {U_TAB, {0x0F}, {0x8F}},
      {U_A, {0x1E}, {0x9E}},
      {U_Z, {0x2C}, {0xAC}},
      {U_RETURN, {0x1C}, {0x9C}},
      {U_LCTRL, {0x1D}, {0x9D}},
      {U_LSHIFT, {0x2A}, {0xAA}},
      {U_RSHIFT, {0x36}, {0xB6}},
      {U_LALT, {0x38}, {0xB8}},
      {U_SPACE, {0x39}, {0xB9}},
      {U_CAPSLOCK, {0x3A}, {0xBA}},
      {U_GRAVE, {0x29}, {0xA9}},
      {U_SLASH, {0x35}, {0xB5}},
      {U_BACKSLASH, {0x2B}, {0xAB}},
      {U_NONUSHASH, {0x2B}, {0xAB}}, // the same key on an ISO board
      {U_NONUSBACKSLASH, {0x56}, {0xD6}},
      {U_F1, {0x3B}, {0xBB}},
      {U_F10, {0x44}, {0xC4}},
      {U_F11, {0x57}, {0xD7}},
      {U_F12, {0x58}, {0xD8}},
      {U_NUMLOCK, {0x45}, {0xC5}},
      {U_SCROLLLOCK, {0x46}, {0xC6}},
      {U_KP_8, {0x48}, {0xC8}}, // keypad cursor up: no prefix
      {U_KP_1, {0x4F}, {0xCF}},
      {U_KP_0, {0x52}, {0xD2}},
      {U_KP_PERIOD, {0x53}, {0xD3}},
      {U_KP_MINUS, {0x4A}, {0xCA}},
      {U_KP_PLUS, {0x4E}, {0xCE}},
      {U_KP_MULTIPLY, {0x37}, {0xB7}},
      // The grey keys, after E0h.
      {U_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {U_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
      {U_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {U_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {U_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
      {U_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {U_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
      {U_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
      {U_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
      {U_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
      {U_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {U_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {U_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {U_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {U_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
      {U_RGUI, {0xE0, 0x5C}, {0xE0, 0xDC}},
      {U_APPLICATION, {0xE0, 0x5D}, {0xE0, 0xDD}},
      // The two keys with sequences of their own.
      {U_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {U_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      // Keys the PC keyboard does not have, and numbers that are no key.
      {U_F13, {}, {}},
      {U_MUTE, {}, {}},
      {0, {}, {}},
      {-1, {}, {}},
      {511, {}, {}},
      {512, {}, {}},
      {1 << 20, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScancodeBytes(c.usage, true), c.press) << "usage " << c.usage;
    EXPECT_EQ(ScancodeBytes(c.usage, false), c.release) << "usage " << c.usage;
  }
}

TEST(HostKeyMap, EveryKeyOfThePcKeyboardHasAPosition) {
  std::set<PCKEY> reached;
  for (int usage = 0; usage < 512; ++usage) {
    PCKEY key;
    if (PcKeyOfScancode(usage, key))
      reached.insert(key);
  }
  for (const PCKEYINFO& info : PcKeyTable())
    EXPECT_EQ(reached.count(info.key), 1u) << info.name << " has no host key";
}

TEST(KeyboardFeed, PassesKeysOnceAndKeepsTheHostsOwn) {
  Bytes sent;
  KEYBOARDFEED feed([&](uint8_t b) { sent.push_back(b); });
  struct Step {
    enum { DOWN, REPEAT, UP, ALTDOWN } what;
    int usage;
    Bytes bytes; // what the program receives
    HOSTKEY action = HOSTKEY::NONE;
  };
  const Step steps[] = {
      {Step::DOWN, U_A, {0x1E}},
      {Step::REPEAT, U_A, {}}, // the host's auto-repeat
      {Step::DOWN, U_A, {}},   // a second press without a release
      {Step::UP, U_A, {0x9E}},
      {Step::UP, U_A, {}}, // a release without a press
      {Step::UP, U_B, {}}, // pressed before the window had the focus
      {Step::DOWN, U_F12, {}, HOSTKEY::SCREENSHOT},
      {Step::REPEAT, U_F12, {}}, // one screenshot per press
      {Step::UP, U_F12, {}},
      {Step::DOWN, U_F11, {}, HOSTKEY::RECORD},
      {Step::UP, U_F11, {}},
      {Step::DOWN, U_PRINTSCREEN, {}, HOSTKEY::SCREENSHOT},
      {Step::UP, U_PRINTSCREEN, {}},
      {Step::DOWN, U_LALT, {0x38}},
      {Step::ALTDOWN, U_RETURN, {}, HOSTKEY::FULLSCREEN},
      {Step::UP, U_LALT, {0xB8}},
      {Step::UP, U_RETURN, {}}, // its release stays in the host too
      {Step::ALTDOWN, U_KP_ENTER, {}, HOSTKEY::FULLSCREEN},
      {Step::UP, U_KP_ENTER, {}},
      {Step::DOWN, U_RETURN, {0x1C}}, // without Alt, Enter is the program's
      {Step::UP, U_RETURN, {0x9C}},
      {Step::DOWN, U_F13, {}}, // no such PC key
  };
  for (const Step& s : steps) {
    sent.clear();
    HOSTKEY action = HOSTKEY::NONE;
    if (s.what == Step::UP)
      feed.KeyUp(s.usage);
    else
      action = feed.KeyDown(s.usage, s.what == Step::ALTDOWN, s.what == Step::REPEAT);
    EXPECT_EQ(sent, s.bytes) << "usage " << s.usage << " step " << (&s - steps);
    EXPECT_EQ(action, s.action) << "usage " << s.usage << " step " << (&s - steps);
  }
}

TEST(KeyboardFeed, LettingGoReleasesEveryHeldKeyOnce) {
  Bytes sent;
  KEYBOARDFEED feed([&](uint8_t b) { sent.push_back(b); });
  feed.KeyDown(U_UP, false, false);
  feed.KeyDown(U_LSHIFT, false, false);
  feed.KeyDown(U_A, false, false);
  feed.KeyUp(U_A);
  feed.KeyDown(U_PAUSE, false, false);
  feed.KeyDown(U_F12, false, false);
  sent.clear();
  feed.ReleaseAll(); // the focus went
  EXPECT_EQ(sent, (Bytes{0xE0, 0xC8, 0xAA}));
  EXPECT_FALSE(feed.IsHeld(PCKEY::UP));
  // The real releases come later: nothing more. The F12 press is forgotten.
  sent.clear();
  feed.KeyUp(U_UP);
  feed.KeyUp(U_LSHIFT);
  feed.KeyUp(U_PAUSE);
  EXPECT_EQ(sent, Bytes{});
  EXPECT_EQ(feed.KeyDown(U_F12, false, false), HOSTKEY::SCREENSHOT);

  // Closed: what is held goes up, and nothing passes any more.
  feed.KeyDown(U_Z, false, false);
  sent.clear();
  feed.Close();
  EXPECT_EQ(sent, Bytes{0xAC});
  sent.clear();
  EXPECT_EQ(feed.KeyDown(U_C, false, false), HOSTKEY::NONE);
  EXPECT_EQ(feed.KeyDown(U_F12, false, false), HOSTKEY::NONE);
  EXPECT_EQ(sent, Bytes{});
}

// Watching the program's reads, a release waits until the program has
// looked at that key since its press (or the hold limit passes); keys it has
// read already go up at once, and letting go of everything does not wait.
TEST(KeyboardFeed, AQuickTapIsHeldUntilTheProgramHasReadIt) {
  Bytes sent;
  uint64_t raised = 0; // the bytes the machine has had raised
  KEYBOARDFEED feed([&](uint8_t b) {
    sent.push_back(b);
    ++raised;
  });
  std::map<int, uint64_t> read; // entry -> the count when the program last read it
  feed.WatchReads([&] { return raised; }, [&](int entry, uint64_t mark) { return read[entry] >= mark; });
  auto press = [&](int usage) { feed.KeyDown(usage, false, false); };
  auto programReads = [&](int entry) { read[entry] = raised; };

  press(U_F);
  feed.KeyUp(U_F, 1000);
  EXPECT_EQ(sent, (Bytes{0x21})) << "let go before the program looked";
  feed.Tick(2000);
  EXPECT_EQ(sent, (Bytes{0x21}));
  programReads(0x1E); // another key: not enough
  feed.Tick(3000);
  EXPECT_EQ(sent, (Bytes{0x21}));
  programReads(0x21);
  feed.Tick(4000);
  EXPECT_EQ(sent, (Bytes{0x21, 0xA1}));
  EXPECT_FALSE(feed.IsHeld(PCKEY::F));

  // Read while held: the release goes at once. A grey key by its own entry.
  sent.clear();
  press(U_UP);
  programReads(0x48);
  feed.KeyUp(U_UP, 5000);
  EXPECT_EQ(sent, (Bytes{0xE0, 0x48, 0xE0, 0xC8}));

  // Never read: let go after the hold limit.
  sent.clear();
  press(U_S);
  feed.KeyUp(U_S, 10000);
  feed.Tick(10000 + KEYBOARDFEED::HOLD_LIMIT_US - 1);
  EXPECT_EQ(sent, (Bytes{0x1F}));
  feed.Tick(10000 + KEYBOARDFEED::HOLD_LIMIT_US);
  EXPECT_EQ(sent, (Bytes{0x1F, 0x9F}));

  // Pressed again while its release waits: it stays down for the new press.
  sent.clear();
  press(U_MINUS);
  feed.KeyUp(U_MINUS, 20000);
  press(U_MINUS);
  programReads(0x0C);
  feed.Tick(30000);
  EXPECT_EQ(sent, (Bytes{0x0C}));
  feed.KeyUp(U_MINUS, 40000);
  EXPECT_EQ(sent, (Bytes{0x0C, 0x8C}));

  // The focus goes: a waiting release is sent at once, once.
  sent.clear();
  press(U_T);
  feed.KeyUp(U_T, 50000);
  feed.ReleaseAll();
  feed.Tick(60000 + KEYBOARDFEED::HOLD_LIMIT_US);
  EXPECT_EQ(sent, (Bytes{0x14, 0x94}));
}
