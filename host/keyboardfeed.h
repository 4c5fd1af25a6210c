// KEYBOARDFEED: the window's key events on their way to the emulated PC's
// keyboard. It keeps the host's own keys (screenshot, fullscreen, recording)
// from the program, drops the host's auto-repeat, sends a break code only for
// a key whose make code it sent, and can let go of every held key at once
// (when the window loses the focus, or closes). Told how to see the program's
// reads of its key-state table (WatchReads), it holds a quick tap down until
// the program has looked at that key at least once, so that a press shorter
// than a frame still counts, and counts once.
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

  // A count of the bytes raised so far (PCMACHINE::KeyBytesRaised), and
  // whether the program has read key-state entry since that count.
  using MARK = std::function<uint64_t()>;
  using READSINCE = std::function<bool(int entry, uint64_t mark)>;

  // A release waits at most this long for the program to read its key: one
  // that never looks at the key must not keep it down.
  static constexpr int64_t HOLD_LIMIT_US = 1000000;

  explicit KEYBOARDFEED(SINK sink) : sink(std::move(sink)) {}

  // From now on, releases wait for the program to have read their key.
  void WatchReads(MARK mark, READSINCE readSince);

  // A key went down (scancode as SDL numbers it). repeat: the host's own
  // auto-repeat; altHeld: an Alt key is down. A host key returns its action
  // and neither its press nor its release reaches the program.
  HOSTKEY KeyDown(int sdlScancode, bool altHeld, bool repeat);
  void KeyUp(int sdlScancode, int64_t nowUs = 0);
  // Often, on the same thread: sends the releases whose key has been read.
  void Tick(int64_t nowUs);
  // Break codes for every key the program holds, in the order pressed.
  void ReleaseAll();
  // Lets go of everything and passes no key on from now on.
  void Close();

  bool IsHeld(PCKEY key) const;

private:
  struct PRESS {
    PCKEY key;
    int entry;      // its key-state entry
    uint64_t mark;  // the bytes raised up to its make code
    bool releasing; // let go on the host, held until the program has seen it
    int64_t releasedUs;
  };
  void Send(PCKEY key, bool pressed);
  bool Seen(const PRESS& press) const;

  SINK sink;
  MARK mark;
  READSINCE readSince;
  std::vector<PRESS> presses;    // the held keys' presses, while watching reads
  std::vector<PCKEY> held;       // in the order pressed
  std::vector<int> hostKeysDown; // host keys whose release is swallowed
  bool closed = false;
};
