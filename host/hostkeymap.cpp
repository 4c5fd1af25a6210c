// The table from SDL scancodes to PC keys.
#include "host/hostkeymap.h"

#include <SDL_scancode.h>

#include <array>

namespace {

// Turns a host key position into a key of the emulated PC through a table worked out at compile
// time. The pairs in kMap are the source; LOOKUP spreads them over an array indexed by scancode,
// so a query is a range check and a read instead of a search. PcKeyOfScancode makes that query,
// and ScancodeBytes goes through it before it asks PcKeyBytes for the bytes. The table is
// constant, so the calls need no set-up and no order.
struct SCANCODEKEY {
  SDL_Scancode scancode;
  PCKEY key;
};

using K = PCKEY;

// By position: the key that sits where a 102-key PC keyboard has it.
constexpr SCANCODEKEY kMap[] = {
    // clang-format off
    {SDL_SCANCODE_ESCAPE, K::ESCAPE},
    {SDL_SCANCODE_1, K::DIGIT1}, {SDL_SCANCODE_2, K::DIGIT2}, {SDL_SCANCODE_3, K::DIGIT3},
    {SDL_SCANCODE_4, K::DIGIT4}, {SDL_SCANCODE_5, K::DIGIT5}, {SDL_SCANCODE_6, K::DIGIT6},
    {SDL_SCANCODE_7, K::DIGIT7}, {SDL_SCANCODE_8, K::DIGIT8}, {SDL_SCANCODE_9, K::DIGIT9},
    {SDL_SCANCODE_0, K::DIGIT0},
    {SDL_SCANCODE_MINUS, K::MINUS}, {SDL_SCANCODE_EQUALS, K::EQUALS},
    {SDL_SCANCODE_BACKSPACE, K::BACKSPACE}, {SDL_SCANCODE_TAB, K::TAB},
    {SDL_SCANCODE_Q, K::Q}, {SDL_SCANCODE_W, K::W}, {SDL_SCANCODE_E, K::E}, {SDL_SCANCODE_R, K::R},
    {SDL_SCANCODE_T, K::T}, {SDL_SCANCODE_Y, K::Y}, {SDL_SCANCODE_U, K::U}, {SDL_SCANCODE_I, K::I},
    {SDL_SCANCODE_O, K::O}, {SDL_SCANCODE_P, K::P},
    {SDL_SCANCODE_LEFTBRACKET, K::LEFTBRACKET}, {SDL_SCANCODE_RIGHTBRACKET, K::RIGHTBRACKET},
    {SDL_SCANCODE_RETURN, K::ENTER}, {SDL_SCANCODE_LCTRL, K::LEFTCTRL},
    {SDL_SCANCODE_A, K::A}, {SDL_SCANCODE_S, K::S}, {SDL_SCANCODE_D, K::D}, {SDL_SCANCODE_F, K::F},
    {SDL_SCANCODE_G, K::G}, {SDL_SCANCODE_H, K::H}, {SDL_SCANCODE_J, K::J}, {SDL_SCANCODE_K, K::K},
    {SDL_SCANCODE_L, K::L},
    {SDL_SCANCODE_SEMICOLON, K::SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, K::APOSTROPHE},
    {SDL_SCANCODE_GRAVE, K::GRAVE}, {SDL_SCANCODE_LSHIFT, K::LEFTSHIFT},
    // The key beside Enter: backslash on ANSI boards, hash on ISO ones; one
    // scan code either way.
    {SDL_SCANCODE_BACKSLASH, K::BACKSLASH}, {SDL_SCANCODE_NONUSHASH, K::BACKSLASH},
    {SDL_SCANCODE_Z, K::Z}, {SDL_SCANCODE_X, K::X}, {SDL_SCANCODE_C, K::C}, {SDL_SCANCODE_V, K::V},
    {SDL_SCANCODE_B, K::B}, {SDL_SCANCODE_N, K::N}, {SDL_SCANCODE_M, K::M},
    {SDL_SCANCODE_COMMA, K::COMMA}, {SDL_SCANCODE_PERIOD, K::PERIOD}, {SDL_SCANCODE_SLASH, K::SLASH},
    {SDL_SCANCODE_RSHIFT, K::RIGHTSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, K::KP_MULTIPLY}, {SDL_SCANCODE_LALT, K::LEFTALT},
    {SDL_SCANCODE_SPACE, K::SPACE}, {SDL_SCANCODE_CAPSLOCK, K::CAPSLOCK},
    {SDL_SCANCODE_F1, K::F1}, {SDL_SCANCODE_F2, K::F2}, {SDL_SCANCODE_F3, K::F3}, {SDL_SCANCODE_F4, K::F4},
    {SDL_SCANCODE_F5, K::F5}, {SDL_SCANCODE_F6, K::F6}, {SDL_SCANCODE_F7, K::F7}, {SDL_SCANCODE_F8, K::F8},
    {SDL_SCANCODE_F9, K::F9}, {SDL_SCANCODE_F10, K::F10}, {SDL_SCANCODE_F11, K::F11},
    {SDL_SCANCODE_F12, K::F12},
    {SDL_SCANCODE_NUMLOCKCLEAR, K::NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, K::SCROLLLOCK},
    {SDL_SCANCODE_KP_7, K::KP_7}, {SDL_SCANCODE_KP_8, K::KP_8}, {SDL_SCANCODE_KP_9, K::KP_9},
    {SDL_SCANCODE_KP_MINUS, K::KP_MINUS},
    {SDL_SCANCODE_KP_4, K::KP_4}, {SDL_SCANCODE_KP_5, K::KP_5}, {SDL_SCANCODE_KP_6, K::KP_6},
    {SDL_SCANCODE_KP_PLUS, K::KP_PLUS},
    {SDL_SCANCODE_KP_1, K::KP_1}, {SDL_SCANCODE_KP_2, K::KP_2}, {SDL_SCANCODE_KP_3, K::KP_3},
    {SDL_SCANCODE_KP_0, K::KP_0}, {SDL_SCANCODE_KP_PERIOD, K::KP_PERIOD},
    {SDL_SCANCODE_NONUSBACKSLASH, K::NONUS_BACKSLASH},
    // The grey keys, sent after an E0h prefix.
    {SDL_SCANCODE_KP_ENTER, K::KP_ENTER}, {SDL_SCANCODE_RCTRL, K::RIGHTCTRL},
    {SDL_SCANCODE_KP_DIVIDE, K::KP_DIVIDE}, {SDL_SCANCODE_RALT, K::RIGHTALT},
    {SDL_SCANCODE_HOME, K::HOME}, {SDL_SCANCODE_UP, K::UP}, {SDL_SCANCODE_PAGEUP, K::PAGEUP},
    {SDL_SCANCODE_LEFT, K::LEFT}, {SDL_SCANCODE_RIGHT, K::RIGHT}, {SDL_SCANCODE_END, K::END},
    {SDL_SCANCODE_DOWN, K::DOWN}, {SDL_SCANCODE_PAGEDOWN, K::PAGEDOWN},
    {SDL_SCANCODE_INSERT, K::INSERT}, {SDL_SCANCODE_DELETE, K::DELETE},
    {SDL_SCANCODE_LGUI, K::LEFTGUI}, {SDL_SCANCODE_RGUI, K::RIGHTGUI},
    {SDL_SCANCODE_APPLICATION, K::MENU},
    {SDL_SCANCODE_PRINTSCREEN, K::PRINTSCREEN}, {SDL_SCANCODE_PAUSE, K::PAUSE},
    // clang-format on
};

// Callers pass plain numbers: the numbering must be the USB one.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_UP == 82 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231);

// Inverts kMap into one slot per scancode, holding the number of a PCKEY or -1 for no key. The
// slots are signed so that -1 stays apart from the key numbers; a PCKEY above 32767 would not fit.
struct LOOKUP {
  std::array<int16_t, SDL_NUM_SCANCODES> keyOf{};
  constexpr LOOKUP() {
    // The {} above fills the array with zeros, and zero passes the test for a key in
    // PcKeyOfScancode. Without this loop a scancode missing from kMap would come out as the PCKEY
    // numbered 0.
    for (int16_t& k : keyOf)
      k = -1;
    // Two scancodes may lead to one key, as BACKSLASH and NONUSHASH do. Were one scancode listed
    // twice, the later entry would win silently.
    for (const SCANCODEKEY& m : kMap)
      keyOf[m.scancode] = static_cast<int16_t>(m.key);
  }
};

// constexpr makes the compiler run the constructor, so no start-up order matters and a scancode
// outside the array stops the build.
constexpr LOOKUP kLookup;

} // namespace

bool PcKeyOfScancode(int sdlScancode, PCKEY& key) {
  // The range is tested before the array is read, since callers pass a plain int. For example, 41
  // finds K::ESCAPE, while -1 and SDL_NUM_SCANCODES stop at the first two tests.
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES || kLookup.keyOf[sdlScancode] < 0)
    return false;
  // key is written on success only; a false return leaves the caller's value as it was.
  key = static_cast<PCKEY>(kLookup.keyOf[sdlScancode]);
  return true;
}

std::vector<uint8_t> ScancodeBytes(int sdlScancode, bool pressed) {
  PCKEY key;
  // key has no value until the lookup succeeds, so it must not be read after a false.
  if (!PcKeyOfScancode(sdlScancode, key))
    return {};
  return PcKeyBytes(key, pressed);
}
