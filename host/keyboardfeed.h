// KEYBOARDFEED: the window's key events on their way to the emulated PC's
// keyboard. It keeps the host's own keys (screenshot, fullscreen, recording)
// from the program, drops the host's auto-repeat, sends a break code only for
// a key whose make code it sent, and can let go of every held key at once (when
// the window loses the focus, or closes).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pc/scancodes.h"

enum class HOSTKEY : uint8_t { NONE, SCREENSHOT, FULLSCREEN, RECORD };

class KEYBOARDFEED {
public:
  // Receives the bytes, one per keyboard interrupt.
  using SINK = std::function<void(uint8_t)>;

  explicit KEYBOARDFEED(SINK sink) : sink(std::move(sink)) {}

  // A key went down (scancode as SDL numbers it). repeat: the host's own
  // auto-repeat; altHeld: an Alt key is down. A host key returns its action
  // and neither its press nor its release reaches the program.
  HOSTKEY KeyDown(int sdlScancode, bool altHeld, bool repeat);
  void KeyUp(int sdlScancode);
  // Break codes for every key the program holds, in the order pressed.
  void ReleaseAll();
  // Lets go of everything and passes no key on from now on.
  void Close();

  bool IsHeld(PCKEY key) const;

private:
  void Send(PCKEY key, bool pressed);

  SINK sink;
  std::vector<PCKEY> held;        // in the order pressed
  std::vector<int> hostKeysDown;  // host keys whose release is swallowed
  bool closed = false;
};
