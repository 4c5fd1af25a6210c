// KEYSCRIPT: the key presses and releases of a headless run, read from a
// text file. One event a line:
//   frame N  down|up  KEY     after the N-th displayed frame (frame 0: as
//                             soon as the program takes over the keyboard)
//   ms N     down|up  KEY     N milliseconds after the start
// "press" and "release" may stand for "down" and "up". KEY is a key name of
// the scan code table (Escape, A, Up, Minus, ...; any case) or a scan code
// number 1..127 (decimal or 0x hex), sent as that single byte. '#' starts a
// comment; blank lines are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class KEYWHEN : uint8_t { FRAME, TIME };

struct KEYEVENT {
  KEYWHEN when = KEYWHEN::FRAME;
  uint64_t at = 0; // frame number, or milliseconds
  bool down = true;
  std::vector<uint8_t> bytes; // what the keyboard sends
  int line = 0;
};

// A run's key events in the order a host plays them.
struct KEYSCHEDULE {
  std::vector<KEYEVENT> frameZero; // when the program takes the keyboard
  std::vector<KEYEVENT> frames;    // by frame, in script order
  std::vector<KEYEVENT> times;     // by time, in script order
};

// Splits and orders events; escapeAfterFrames >= 0 adds Escape after the
// script's own events of that frame.
KEYSCHEDULE ScheduleKeyEvents(std::vector<KEYEVENT> events, int64_t escapeAfterFrames);

class KEYSCRIPT {
public:
  // False with a message naming the line on the first bad line.
  bool Parse(const std::string& text, std::string& error);
  // The file must be a regular file of at most MAX_FILE_BYTES.
  bool Load(const std::string& fileName, std::string& error);
  static constexpr uint64_t MAX_FILE_BYTES = uint64_t{16} << 20;
  const std::vector<KEYEVENT>& Events() const { return events; }
  void Add(const KEYEVENT& e) { events.push_back(e); }

  // The bytes of a key given by name or number; false when it is neither.
  static bool KeyBytes(const std::string& key, bool down, std::vector<uint8_t>& bytes);

private:
  std::vector<KEYEVENT> events;
};
