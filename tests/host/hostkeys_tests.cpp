// The window's keys: SDL scancodes (USB HID usage numbers) to scan code
// set 1 bytes by position, and the feed that keeps host keys, auto-repeat
// and stray releases from the program; the host options of the window.
#include <gtest/gtest.h>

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
  U_A = 4, U_B = 5, U_C = 6, U_Z = 29, U_1 = 30, U_0 = 39, U_RETURN = 40, U_ESCAPE = 41, U_BACKSPACE = 42,
  U_TAB = 43, U_SPACE = 44, U_MINUS = 45, U_BACKSLASH = 49, U_NONUSHASH = 50, U_GRAVE = 53, U_SLASH = 56,
  U_CAPSLOCK = 57, U_F1 = 58, U_F10 = 67, U_F11 = 68, U_F12 = 69, U_PRINTSCREEN = 70, U_SCROLLLOCK = 71,
  U_PAUSE = 72, U_INSERT = 73, U_HOME = 74, U_PAGEUP = 75, U_DELETE = 76, U_END = 77, U_PAGEDOWN = 78,
  U_RIGHT = 79, U_LEFT = 80, U_DOWN = 81, U_UP = 82, U_NUMLOCK = 83, U_KP_DIVIDE = 84, U_KP_MULTIPLY = 85,
  U_KP_MINUS = 86, U_KP_PLUS = 87, U_KP_ENTER = 88, U_KP_1 = 89, U_KP_8 = 96, U_KP_0 = 98, U_KP_PERIOD = 99,
  U_NONUSBACKSLASH = 100, U_APPLICATION = 101, U_F13 = 104, U_MUTE = 127, U_LCTRL = 224, U_LSHIFT = 225,
  U_LALT = 226, U_LGUI = 227, U_RCTRL = 228, U_RSHIFT = 229, U_RALT = 230, U_RGUI = 231,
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
    Bytes bytes;            // what the program receives
    HOSTKEY action = HOSTKEY::NONE;
  };
  const Step steps[] = {
      {Step::DOWN, U_A, {0x1E}},
      {Step::REPEAT, U_A, {}},   // the host's auto-repeat
      {Step::DOWN, U_A, {}},     // a second press without a release
      {Step::UP, U_A, {0x9E}},
      {Step::UP, U_A, {}},       // a release without a press
      {Step::UP, U_B, {}},       // pressed before the window had the focus
      {Step::DOWN, U_F12, {}, HOSTKEY::SCREENSHOT},
      {Step::REPEAT, U_F12, {}}, // one screenshot per press
      {Step::UP, U_F12, {}},
      {Step::DOWN, U_PRINTSCREEN, {}, HOSTKEY::SCREENSHOT},
      {Step::UP, U_PRINTSCREEN, {}},
      {Step::DOWN, U_LALT, {0x38}},
      {Step::ALTDOWN, U_RETURN, {}, HOSTKEY::FULLSCREEN},
      {Step::UP, U_LALT, {0xB8}},
      {Step::UP, U_RETURN, {}},  // its release stays in the host too
      {Step::ALTDOWN, U_KP_ENTER, {}, HOSTKEY::FULLSCREEN},
      {Step::UP, U_KP_ENTER, {}},
      {Step::DOWN, U_RETURN, {0x1C}}, // without Alt, Enter is the program's
      {Step::UP, U_RETURN, {0x9C}},
      {Step::DOWN, U_F13, {}},        // no such PC key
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

TEST(HostOptionsWindow, ValuesAndScriptedRuns) {
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {{"p", "--scale", "3", "--fullscreen", "--square-pixels", "--whole-scale", "--no-pace", "x"}, true, ""},
      {{"p", "--scale=16", "x"}, true, ""},
      {{"p", "--scale", "0", "x"}, false, "not a window scale"},
      {{"p", "--scale", "17", "x"}, false, "not a window scale"},
      {{"p", "--scale", "2x", "x"}, false, "not a window scale"},
      {{"p", "--fullscreen=yes", "x"}, false, "takes no value"},
  };
  for (const Case& c : cases) {
    HOSTOPTIONS options;
    HOSTPARSERESULT r = ParseHostOptions(static_cast<int>(c.argv.size()), c.argv.data(), options);
    EXPECT_EQ(r.ok, c.ok) << c.argv[1] << ": " << r.error;
    if (!c.ok) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
  }
  HOSTOPTIONS all;
  const char* argv[] = {"p", "--scale", "3", "--fullscreen", "--square-pixels", "--whole-scale", "--no-pace", "x"};
  ASSERT_TRUE(ParseHostOptions(8, argv, all).ok);
  EXPECT_EQ(all.scale, 3);
  EXPECT_TRUE(all.fullscreen && all.squarePixels && all.wholeScale && all.noPace);
  EXPECT_FALSE(all.captureSquare) << "the window's square pixels are not the captures'";

  // Runs driven by a script, a frame count or captures stay headless.
  struct Scripted {
    std::vector<const char*> argv;
    bool scripted;
  };
  const Scripted runs[] = {
      {{"p", "x"}, false},
      {{"p", "--scale", "2", "--no-pace", "x"}, false},
      {{"p", "--keys", "k.txt", "x"}, true},
      {{"p", "--frames", "0", "x"}, true},
      {{"p", "--capture", "c.png", "x"}, true},
  };
  for (const Scripted& s : runs) {
    HOSTOPTIONS options;
    ASSERT_TRUE(ParseHostOptions(static_cast<int>(s.argv.size()), s.argv.data(), options).ok);
    EXPECT_EQ(IsScriptedRun(options), s.scripted) << s.argv[1];
  }
  std::string help = HostUsage("corvandel");
  for (const char* word : {"--scale N", "--fullscreen", "--square-pixels", "--whole-scale", "--no-pace", "Alt+Enter",
                           "F12"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}
