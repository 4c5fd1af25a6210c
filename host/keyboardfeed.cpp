// Host keys, auto-repeat and held keys between the window and the PC.
#include "host/keyboardfeed.h"

#include <SDL_scancode.h>

#include <algorithm>

#include "host/hostkeymap.h"

namespace {

HOSTKEY HostKeyOf(int scancode, bool altHeld) {
  if (scancode == SDL_SCANCODE_F12 || scancode == SDL_SCANCODE_PRINTSCREEN)
    return HOSTKEY::SCREENSHOT;
  if (scancode == SDL_SCANCODE_F11)
    return HOSTKEY::RECORD;
  if (altHeld && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER))
    return HOSTKEY::FULLSCREEN;
  return HOSTKEY::NONE;
}

} // namespace

HOSTKEY KEYBOARDFEED::KeyDown(int sdlScancode, bool altHeld, bool repeat) {
  if (repeat || closed)
    return HOSTKEY::NONE;
  HOSTKEY action = HostKeyOf(sdlScancode, altHeld);
  if (action != HOSTKEY::NONE) {
    if (std::find(hostKeysDown.begin(), hostKeysDown.end(), sdlScancode) != hostKeysDown.end())
      return HOSTKEY::NONE;
    hostKeysDown.push_back(sdlScancode);
    return action;
  }
  PCKEY key;
  if (!PcKeyOfScancode(sdlScancode, key) || IsHeld(key))
    return HOSTKEY::NONE;
  held.push_back(key);
  Send(key, true);
  return HOSTKEY::NONE;
}

void KEYBOARDFEED::KeyUp(int sdlScancode) {
  auto host = std::find(hostKeysDown.begin(), hostKeysDown.end(), sdlScancode);
  if (host != hostKeysDown.end()) {
    hostKeysDown.erase(host);
    return;
  }
  PCKEY key;
  if (!PcKeyOfScancode(sdlScancode, key))
    return;
  auto it = std::find(held.begin(), held.end(), key);
  if (it == held.end())
    return; // its press went before the focus came, or was let go already
  held.erase(it);
  Send(key, false);
}

void KEYBOARDFEED::ReleaseAll() {
  std::vector<PCKEY> keys;
  keys.swap(held);
  hostKeysDown.clear();
  for (PCKEY key : keys)
    Send(key, false);
}

void KEYBOARDFEED::Close() {
  ReleaseAll();
  closed = true;
}

bool KEYBOARDFEED::IsHeld(PCKEY key) const { return std::find(held.begin(), held.end(), key) != held.end(); }

void KEYBOARDFEED::Send(PCKEY key, bool pressed) {
  for (uint8_t b : PcKeyBytes(key, pressed))
    sink(b);
}
