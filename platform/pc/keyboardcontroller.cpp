// The keyboard controller's ports.
#include "platform/pc/keyboardcontroller.h"

void KEYBOARDCONTROLLER::Reset() {
  std::lock_guard<std::mutex> guard(lock);
  output = 0;
  full = false;
  control = 0x0C;
  acknowledged = 0;
}

void KEYBOARDCONTROLLER::Receive(uint8_t byte) {
  std::lock_guard<std::mutex> guard(lock);
  output = byte;
  full = true;
}

uint8_t KEYBOARDCONTROLLER::In(uint16_t port) {
  std::lock_guard<std::mutex> guard(lock);
  switch (port) {
  case DATA:
    return output; // reading does not empty the buffer: the acknowledge does
  case CONTROL:
    return control;
  case STATUS:
    return full ? 0x1D : 0x1C; // bit 0 output buffer full; system flag, unlocked
  default:
    return 0xFF;
  }
}

void KEYBOARDCONTROLLER::Out(uint16_t port, uint8_t value) {
  std::lock_guard<std::mutex> guard(lock);
  if (port != CONTROL)
    return;
  // The acknowledge is the falling edge of bit 7.
  if ((control & 0x80) && !(value & 0x80) && full) {
    full = false;
    ++acknowledged;
  }
  control = value;
}

uint64_t KEYBOARDCONTROLLER::Acknowledged() {
  std::lock_guard<std::mutex> guard(lock);
  return acknowledged;
}
