// Scan code set 1: make codes, the E0h prefix of the extended keys, break
// codes with bit 7 set, and the two keys that send longer sequences.
#include "platform/pc/scancodes.h"

#include <cctype>

namespace {

// The rows must stand in the order of PCKEY's values, because PcKeyInfo uses the enum value as the
// row number; a row added or moved on one side alone would give keys the wrong name and code. A
// row holds the key, its name, its make code and whether an E0h prefix goes first, which is what
// tells KeypadEnter from Enter, both 0x1C.
std::vector<PCKEYINFO> BuildTable() {
  using K = PCKEY;
  // The codes in the rows of PrintScreen and Pause are not used for sending: PcKeyBytes handles
  // both keys before it looks at the table. Pause's 0x45 is also NumLock's.
  std::vector<PCKEYINFO> t = {
      // clang-format off
      {K::ESCAPE, "Escape", 0x01, false},   {K::DIGIT1, "1", 0x02, false},
      {K::DIGIT2, "2", 0x03, false},        {K::DIGIT3, "3", 0x04, false},
      {K::DIGIT4, "4", 0x05, false},        {K::DIGIT5, "5", 0x06, false},
      {K::DIGIT6, "6", 0x07, false},        {K::DIGIT7, "7", 0x08, false},
      {K::DIGIT8, "8", 0x09, false},        {K::DIGIT9, "9", 0x0A, false},
      {K::DIGIT0, "0", 0x0B, false},        {K::MINUS, "Minus", 0x0C, false},
      {K::EQUALS, "Equals", 0x0D, false},   {K::BACKSPACE, "Backspace", 0x0E, false},
      {K::TAB, "Tab", 0x0F, false},         {K::Q, "Q", 0x10, false},
      {K::W, "W", 0x11, false},             {K::E, "E", 0x12, false},
      {K::R, "R", 0x13, false},             {K::T, "T", 0x14, false},
      {K::Y, "Y", 0x15, false},             {K::U, "U", 0x16, false},
      {K::I, "I", 0x17, false},             {K::O, "O", 0x18, false},
      {K::P, "P", 0x19, false},             {K::LEFTBRACKET, "LeftBracket", 0x1A, false},
      {K::RIGHTBRACKET, "RightBracket", 0x1B, false}, {K::ENTER, "Enter", 0x1C, false},
      {K::LEFTCTRL, "LeftCtrl", 0x1D, false}, {K::A, "A", 0x1E, false},
      {K::S, "S", 0x1F, false},             {K::D, "D", 0x20, false},
      {K::F, "F", 0x21, false},             {K::G, "G", 0x22, false},
      {K::H, "H", 0x23, false},             {K::J, "J", 0x24, false},
      {K::K, "K", 0x25, false},             {K::L, "L", 0x26, false},
      {K::SEMICOLON, "Semicolon", 0x27, false}, {K::APOSTROPHE, "Apostrophe", 0x28, false},
      {K::GRAVE, "Grave", 0x29, false},     {K::LEFTSHIFT, "LeftShift", 0x2A, false},
      {K::BACKSLASH, "Backslash", 0x2B, false}, {K::Z, "Z", 0x2C, false},
      {K::X, "X", 0x2D, false},             {K::C, "C", 0x2E, false},
      {K::V, "V", 0x2F, false},             {K::B, "B", 0x30, false},
      {K::N, "N", 0x31, false},             {K::M, "M", 0x32, false},
      {K::COMMA, "Comma", 0x33, false},     {K::PERIOD, "Period", 0x34, false},
      {K::SLASH, "Slash", 0x35, false},     {K::RIGHTSHIFT, "RightShift", 0x36, false},
      {K::KP_MULTIPLY, "KeypadMultiply", 0x37, false}, {K::LEFTALT, "LeftAlt", 0x38, false},
      {K::SPACE, "Space", 0x39, false},     {K::CAPSLOCK, "CapsLock", 0x3A, false},
      {K::F1, "F1", 0x3B, false},           {K::F2, "F2", 0x3C, false},
      {K::F3, "F3", 0x3D, false},           {K::F4, "F4", 0x3E, false},
      {K::F5, "F5", 0x3F, false},           {K::F6, "F6", 0x40, false},
      {K::F7, "F7", 0x41, false},           {K::F8, "F8", 0x42, false},
      {K::F9, "F9", 0x43, false},           {K::F10, "F10", 0x44, false},
      {K::NUMLOCK, "NumLock", 0x45, false}, {K::SCROLLLOCK, "ScrollLock", 0x46, false},
      {K::KP_7, "Keypad7", 0x47, false},    {K::KP_8, "Keypad8", 0x48, false},
      {K::KP_9, "Keypad9", 0x49, false},    {K::KP_MINUS, "KeypadMinus", 0x4A, false},
      {K::KP_4, "Keypad4", 0x4B, false},    {K::KP_5, "Keypad5", 0x4C, false},
      {K::KP_6, "Keypad6", 0x4D, false},    {K::KP_PLUS, "KeypadPlus", 0x4E, false},
      {K::KP_1, "Keypad1", 0x4F, false},    {K::KP_2, "Keypad2", 0x50, false},
      {K::KP_3, "Keypad3", 0x51, false},    {K::KP_0, "Keypad0", 0x52, false},
      {K::KP_PERIOD, "KeypadPeriod", 0x53, false}, {K::NONUS_BACKSLASH, "NonUsBackslash", 0x56, false},
      {K::F11, "F11", 0x57, false},         {K::F12, "F12", 0x58, false},
      {K::KP_ENTER, "KeypadEnter", 0x1C, true}, {K::RIGHTCTRL, "RightCtrl", 0x1D, true},
      {K::KP_DIVIDE, "KeypadDivide", 0x35, true}, {K::RIGHTALT, "RightAlt", 0x38, true},
      {K::HOME, "Home", 0x47, true},        {K::UP, "Up", 0x48, true},
      {K::PAGEUP, "PageUp", 0x49, true},    {K::LEFT, "Left", 0x4B, true},
      {K::RIGHT, "Right", 0x4D, true},      {K::END, "End", 0x4F, true},
      {K::DOWN, "Down", 0x50, true},        {K::PAGEDOWN, "PageDown", 0x51, true},
      {K::INSERT, "Insert", 0x52, true},    {K::DELETE, "Delete", 0x53, true},
      {K::LEFTGUI, "LeftGui", 0x5B, true},  {K::RIGHTGUI, "RightGui", 0x5C, true},
      {K::MENU, "Menu", 0x5D, true},        {K::PRINTSCREEN, "PrintScreen", 0x37, true},
      {K::PAUSE, "Pause", 0x45, false},
      // clang-format on
  };
  return t;
}

// Compares without regard to case, so leftctrl finds LeftCtrl. The casts are needed because
// tolower is undefined for negative char values other than EOF.
bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both strings must end together, or Left would match LeftCtrl.
  return i == a.size() && b[i] == '\0';
}

} // namespace

// The table is built once, on the first call, and never changed, so the references PcKeyInfo
// returns into it stay valid.
const std::vector<PCKEYINFO>& PcKeyTable() {
  static const std::vector<PCKEYINFO> table = BuildTable();
  return table;
}

// There is no range check: key must be a value that has a row in the table.
const PCKEYINFO& PcKeyInfo(PCKEY key) {
  return PcKeyTable()[static_cast<size_t>(key)];
}

// On failure key keeps its old value, so the caller must test the result. An empty name finds
// nothing, since no row has an empty one.
bool FindPcKey(const std::string& name, PCKEY& key) {
  for (const PCKEYINFO& info : PcKeyTable()) {
    if (SameName(name, info.name)) {
      key = info.key;
      return true;
    }
  }
  return false;
}

// Gives the bytes in the order they must arrive. SendKey raises one interrupt for each, so an
// empty result raises none.
std::vector<uint8_t> PcKeyBytes(PCKEY key, bool pressed) {
  // Pause sends its break codes straight after its make codes, 9D and C5 being 1D and 45 with bit
  // 7 set, and nothing on release.
  if (key == PCKEY::PAUSE)
    return pressed ? std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5} : std::vector<uint8_t>{};
  // Print Screen puts a prefixed left shift code before its own code; the release undoes the two
  // in reverse order, B7 before AA.
  if (key == PCKEY::PRINTSCREEN)
    return pressed ? std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x37}
                   : std::vector<uint8_t>{0xE0, 0xB7, 0xE0, 0xAA};
  const PCKEYINFO& info = PcKeyInfo(key);
  std::vector<uint8_t> bytes;
  // The prefix is the same on release; only the code takes bit 7. Up sends E0 48 when pressed and
  // E0 C8 when released, while A sends 1E and 9E.
  if (info.extended)
    bytes.push_back(0xE0);
  bytes.push_back(pressed ? info.code : static_cast<uint8_t>(info.code | 0x80));
  return bytes;
}
