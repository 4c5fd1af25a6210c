// The keyboard's encoding: which bytes (scan code set 1) a key sends when it
// is pressed and when it is released. A pure table, shared by every host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PCKEY : uint8_t {
  // clang-format off
  ESCAPE, DIGIT1, DIGIT2, DIGIT3, DIGIT4, DIGIT5, DIGIT6, DIGIT7, DIGIT8, DIGIT9, DIGIT0,
  MINUS, EQUALS, BACKSPACE, TAB,
  Q, W, E, R, T, Y, U, I, O, P, LEFTBRACKET, RIGHTBRACKET, ENTER, LEFTCTRL,
  A, S, D, F, G, H, J, K, L, SEMICOLON, APOSTROPHE, GRAVE, LEFTSHIFT, BACKSLASH,
  Z, X, C, V, B, N, M, COMMA, PERIOD, SLASH, RIGHTSHIFT,
  KP_MULTIPLY, LEFTALT, SPACE, CAPSLOCK,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, NUMLOCK, SCROLLLOCK,
  KP_7, KP_8, KP_9, KP_MINUS, KP_4, KP_5, KP_6, KP_PLUS, KP_1, KP_2, KP_3, KP_0, KP_PERIOD,
  NONUS_BACKSLASH, F11, F12,
  // Keys that send the E0h prefix before their code.
  KP_ENTER, RIGHTCTRL, KP_DIVIDE, RIGHTALT, HOME, UP, PAGEUP, LEFT, RIGHT, END, DOWN, PAGEDOWN,
  INSERT, DELETE, LEFTGUI, RIGHTGUI, MENU,
  // Keys with sequences of their own.
  PRINTSCREEN, PAUSE,
  COUNT
  // clang-format on
};

struct PCKEYINFO {
  PCKEY key;
  const char* name; // as key scripts spell it (compared without regard to case)
  uint8_t code;     // set-1 make code without prefix
  bool extended;    // sent after an E0h prefix
};

// Every key, in the order of PCKEY.
const std::vector<PCKEYINFO>& PcKeyTable();
const PCKEYINFO& PcKeyInfo(PCKEY key);
// The key of a name, case-insensitively; false when there is none.
bool FindPcKey(const std::string& name, PCKEY& key);

// The bytes the keyboard sends when the key goes down (pressed = true) or up.
// Pause sends its whole sequence on the press and nothing on the release.
std::vector<uint8_t> PcKeyBytes(PCKEY key, bool pressed);
