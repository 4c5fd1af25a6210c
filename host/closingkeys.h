// CLOSINGKEYS: what closing the window types, so that the program ends as
// it would on Escape, whatever it is doing. A loop that shows frames checks
// Escape once per frame: once a frame has been shown after the close,
// Escape is held down for good, and pressed again at every frame shown. A loop that shows nothing may instead
// wait for Escape to be let go before it waits for the next press (the two phases of the benchmark): until a
// frame is shown Escape is therefore held for a while, let go briefly and pressed again, over and over.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

class CLOSINGKEYS {
public:
  using SINK = std::function<void(uint8_t)>; // one byte per keyboard interrupt

  static constexpr int64_t HOLD_US = 400000; // Escape down
  static constexpr int64_t GAP_US = 50000;   // Escape up between two presses

  explicit CLOSINGKEYS(SINK sink) : sink(std::move(sink)) {}

  // The window was closed: Escape goes down. Later calls do nothing.
  void Start(int64_t nowUs);
  // On the host's thread, often: lets go and presses again in turn.
  void Tick(int64_t nowUs);
  // On the program's thread, right after it has shown a frame.
  void OnFrameShown();
  bool Started() const;

private:
  mutable std::mutex lock;
  SINK sink;
  bool started = false;
  bool down = false;
  bool heldForGood = false;
  int64_t since = 0;
};
