// Host keys, auto-repeat and held keys between the window and the PC.
#include "host/keyboardfeed.h"

#include <SDL_scancode.h>

#include <algorithm>

#include "host/hostkeymap.h"

namespace {

// Passes the window's keys on to the PC as scan code bytes and keeps a few for the host, returned
// as a HOSTKEY. KeyDown notes a key in held and sends its press once; KeyUp sends the release,
// unless reads are being watched and the program has not read the press yet. Such a release waits
// in presses until a Tick finds the press read or the time run out, so a quick tap is not missed.
// ReleaseAll and Close let go of everything without waiting.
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
  if (!PcKeyOfScancode(sdlScancode, key))
    return HOSTKEY::NONE;
  if (IsHeld(key)) {
    // Pressed again while its release waits: it stays down until the next
    // release.
    for (PRESS& p : presses)
      if (p.key == key)
        p.releasing = false;
    return HOSTKEY::NONE;
  }
  held.push_back(key);
  Send(key, true);
  if (mark) {
    const std::vector<uint8_t> bytes = PcKeyBytes(key, true);
    // The last byte without its release bit: Up sends E0h 48h, which gives 48h. A key with no
    // bytes gets -1, which Seen takes as read.
    const int entry = bytes.empty() ? -1 : bytes.back() & 0x7F;
    presses.push_back({key, entry, mark(), false, 0});
  }
  return HOSTKEY::NONE;
}

void KEYBOARDFEED::WatchReads(MARK newMark, READSINCE newReadSince) {
  mark = std::move(newMark);
  readSince = std::move(newReadSince);
}

bool KEYBOARDFEED::Seen(const PRESS& press) const {
  return press.entry < 0 || !readSince || readSince(press.entry, press.mark);
}

void KEYBOARDFEED::Tick(int64_t nowUs) {
  for (size_t i = 0; i < presses.size();) {
    PRESS& p = presses[i];
    // HOLD_LIMIT_US bounds the wait, so the release still goes out when the program never reads
    // the press.
    if (p.releasing && (Seen(p) || nowUs - p.releasedUs >= HOLD_LIMIT_US)) {
      // p refers into presses and is no longer valid after the erase, so the key is copied first.
      const PCKEY key = p.key;
      presses.erase(presses.begin() + static_cast<std::ptrdiff_t>(i));
      held.erase(std::find(held.begin(), held.end(), key));
      Send(key, false);
    } else {
      ++i;
    }
  }
}

void KEYBOARDFEED::KeyUp(int sdlScancode, int64_t nowUs) {
  // Looked up by scancode alone, so the Enter of Alt+Enter stays the host's even when Alt was let
  // go first.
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
  for (PRESS& p : presses) {
    if (p.key == key && !Seen(p)) {
      p.releasing = true;
      p.releasedUs = nowUs;
      return;
    }
  }
  presses.erase(std::remove_if(presses.begin(), presses.end(), [&](const PRESS& p) { return p.key == key; }),
                presses.end());
  held.erase(it);
  Send(key, false);
}

void KEYBOARDFEED::ReleaseAll() {
  std::vector<PCKEY> keys;
  // held is emptied before the releases go out, unread presses included; a later KeyUp for one of
  // these keys then finds nothing to send.
  keys.swap(held);
  presses.clear();
  hostKeysDown.clear();
  for (PCKEY key : keys)
    Send(key, false);
}

void KEYBOARDFEED::Close() {
  ReleaseAll();
  closed = true;
}

bool KEYBOARDFEED::IsHeld(PCKEY key) const {
  return std::find(held.begin(), held.end(), key) != held.end();
}

void KEYBOARDFEED::Send(PCKEY key, bool pressed) {
  for (uint8_t b : PcKeyBytes(key, pressed))
    sink(b);
}
