// The web page's keys: KeyboardEvent.code names to the USB numbers the key
// table takes, and from there to scan code set 1 bytes by position.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/hostkeymap.h"
#include "host/pagekeymap.h"

using Bytes = std::vector<uint8_t>;

// Goes the whole way from a browser's key name to the bytes a program sees: ScancodeOfKeyCode
// gives the USB number, and ScancodeBytes turns that into the press or release bytes.
TEST(PageKeyMap, CodesSendTheSetOneBytesOfTheirPosition) {
  struct Case {
    const char* code;
    // Full byte sequences, with the E0h prefix where the key has one.
    Bytes press, release;
  };
  // In each row the release is the press with 80h added to its last byte: KeyA goes from 1Eh to
  // 9Eh, and ArrowLeft from E0h 4Bh to E0h CBh. The prefix stays, since it tells grey keys from
  // others with the same code: 53h alone is NumpadDecimal, and after E0h it is Delete. MetaLeft
  // and OSLeft are two names for one position, so their rows hold the same bytes.
  const Case cases[] = {
      {"Escape", {0x01}, {0x81}},
      {"KeyQ", {0x10}, {0x90}}, // where Q sits, whatever the layout types there
      {"KeyA", {0x1E}, {0x9E}},
      {"KeyZ", {0x2C}, {0xAC}},
      {"Digit1", {0x02}, {0x82}},
      {"Digit0", {0x0B}, {0x8B}},
      {"Minus", {0x0C}, {0x8C}},
      {"Equal", {0x0D}, {0x8D}},
      {"Backquote", {0x29}, {0xA9}},
      {"Backslash", {0x2B}, {0xAB}},
      {"IntlBackslash", {0x56}, {0xD6}},
      {"ShiftLeft", {0x2A}, {0xAA}},
      {"ShiftRight", {0x36}, {0xB6}},
      {"AltLeft", {0x38}, {0xB8}},
      {"F10", {0x44}, {0xC4}},
      {"F12", {0x58}, {0xD8}},
      {"Numpad7", {0x47}, {0xC7}},
      {"NumpadDecimal", {0x53}, {0xD3}},
      {"NumpadMultiply", {0x37}, {0xB7}},
      // The grey keys come after the E0h prefix.
      {"ArrowLeft", {0xE0, 0x4B}, {0xE0, 0xCB}},
      {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
      {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
      {"NumpadDivide", {0xE0, 0x35}, {0xE0, 0xB5}},
      {"ControlRight", {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"AltRight", {0xE0, 0x38}, {0xE0, 0xB8}},
      {"Delete", {0xE0, 0x53}, {0xE0, 0xD3}},
      {"MetaLeft", {0xE0, 0x5B}, {0xE0, 0xDB}},
      {"OSLeft", {0xE0, 0x5B}, {0xE0, 0xDB}},
      {"ContextMenu", {0xE0, 0x5D}, {0xE0, 0xDD}},
  };
  for (const Case& c : cases) {
    // One number serves both directions; the flag passed to ScancodeBytes chooses press or
    // release.
    const int usage = ScancodeOfKeyCode(c.code);
    EXPECT_EQ(ScancodeBytes(usage, true), c.press) << c.code;
    EXPECT_EQ(ScancodeBytes(usage, false), c.release) << c.code;
  }
}

TEST(PageKeyMap, KeysThePcDoesNotHaveAndUnknownNamesSendNothing) {
  // Names are matched exactly. A lower-case keya, the bare beginning Key and KeyA with a blank
  // after it all give -1, the same answer as for an empty name or a real key that the table leaves
  // out.
  for (const char* code : {"F13", "AudioVolumeMute", "Lang1", "IntlRo", "Fn", "", "keya", "Key", "KeyA "})
    EXPECT_EQ(ScancodeOfKeyCode(code), -1) << '"' << code << '"';
}

// Shows that the names and the PC's keys pair up one to one: each name must give a key, no two
// names may give the same one, and the number of keys reached must equal PCKEY::COUNT. A key added
// to PCKEY therefore needs a name in this list as well as in the table.
TEST(PageKeyMap, EveryKeyOfThePcKeyboardHasAPosition) {
  // Every code name of the table, and which PC keys they reach.
  const char* codes[] = {"Escape",
                         "Digit1",
                         "Digit2",
                         "Digit3",
                         "Digit4",
                         "Digit5",
                         "Digit6",
                         "Digit7",
                         "Digit8",
                         "Digit9",
                         "Digit0",
                         "Minus",
                         "Equal",
                         "Backspace",
                         "Tab",
                         "KeyQ",
                         "KeyW",
                         "KeyE",
                         "KeyR",
                         "KeyT",
                         "KeyY",
                         "KeyU",
                         "KeyI",
                         "KeyO",
                         "KeyP",
                         "BracketLeft",
                         "BracketRight",
                         "Enter",
                         "ControlLeft",
                         "KeyA",
                         "KeyS",
                         "KeyD",
                         "KeyF",
                         "KeyG",
                         "KeyH",
                         "KeyJ",
                         "KeyK",
                         "KeyL",
                         "Semicolon",
                         "Quote",
                         "Backquote",
                         "ShiftLeft",
                         "Backslash",
                         "KeyZ",
                         "KeyX",
                         "KeyC",
                         "KeyV",
                         "KeyB",
                         "KeyN",
                         "KeyM",
                         "Comma",
                         "Period",
                         "Slash",
                         "ShiftRight",
                         "NumpadMultiply",
                         "AltLeft",
                         "Space",
                         "CapsLock",
                         "F1",
                         "F2",
                         "F3",
                         "F4",
                         "F5",
                         "F6",
                         "F7",
                         "F8",
                         "F9",
                         "F10",
                         "NumLock",
                         "ScrollLock",
                         "Numpad7",
                         "Numpad8",
                         "Numpad9",
                         "NumpadSubtract",
                         "Numpad4",
                         "Numpad5",
                         "Numpad6",
                         "NumpadAdd",
                         "Numpad1",
                         "Numpad2",
                         "Numpad3",
                         "Numpad0",
                         "NumpadDecimal",
                         "IntlBackslash",
                         "F11",
                         "F12",
                         "NumpadEnter",
                         "ControlRight",
                         "NumpadDivide",
                         "AltRight",
                         "Home",
                         "ArrowUp",
                         "PageUp",
                         "ArrowLeft",
                         "ArrowRight",
                         "End",
                         "ArrowDown",
                         "PageDown",
                         "Insert",
                         "Delete",
                         "MetaLeft",
                         "MetaRight",
                         "ContextMenu",
                         "PrintScreen",
                         "Pause"};
  // A set, so that a second name for a key shows up as a failed insert.
  std::set<PCKEY> reached;
  for (const char* code : codes) {
    PCKEY key;
    // Stops at the first name without a key: key has no initial value, so going on could put a
    // meaningless one into the set.
    ASSERT_TRUE(PcKeyOfScancode(ScancodeOfKeyCode(code), key)) << code;
    // The second member of insert's result is false when the key is already there. OSLeft is not
    // in the list for this reason, as it stands for the same position as MetaLeft.
    EXPECT_TRUE(reached.insert(key).second) << code << " reaches a key another name reached";
  }
  // COUNT follows the last key, so it equals the number of keys. With no duplicates let through
  // above, equal sizes mean that no key was missed; a shortfall of one means that one key has no
  // name here.
  EXPECT_EQ(reached.size(), static_cast<size_t>(PCKEY::COUNT));
}
