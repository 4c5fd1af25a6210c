// Escape pressed, held and pressed again until the program ends.
#include "host/closingkeys.h"

namespace {
constexpr uint8_t ESCAPE_MAKE = 0x01;
constexpr uint8_t ESCAPE_BREAK = 0x81;
} // namespace

void CLOSINGKEYS::Start(int64_t nowUs) {
  std::lock_guard<std::mutex> guard(lock);
  if (started)
    return;
  started = true;
  down = true;
  since = nowUs;
  sink(ESCAPE_MAKE);
}

void CLOSINGKEYS::Tick(int64_t nowUs) {
  std::lock_guard<std::mutex> guard(lock);
  if (!started || heldForGood)
    return;
  if (down && nowUs - since >= HOLD_US) {
    down = false;
    since = nowUs;
    sink(ESCAPE_BREAK);
  } else if (!down && nowUs - since >= GAP_US) {
    down = true;
    since = nowUs;
    sink(ESCAPE_MAKE);
  }
}

void CLOSINGKEYS::OnFrameShown() {
  // Under the lock, so that no release slips in between this press and the
  // program's next look at the key.
  std::lock_guard<std::mutex> guard(lock);
  if (!started)
    return;
  heldForGood = true;
  down = true;
  // Pressed again at every frame, even while it is down (as a held key
  // repeats): a press sent before the program took the keyboard was never
  // seen, and a frame loop may start after it.
  sink(ESCAPE_MAKE);
}

bool CLOSINGKEYS::Started() const {
  std::lock_guard<std::mutex> guard(lock);
  return started;
}
