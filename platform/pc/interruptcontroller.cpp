// The master interrupt controller's mask, in-service register and commands.
#include "platform/pc/interruptcontroller.h"

void INTERRUPTCONTROLLER::Reset() {
  std::lock_guard<std::mutex> guard(lock);
  mask = 0xB8;
  inService = 0;
  readRegister = 0;
  eois = 0;
}

bool INTERRUPTCONTROLLER::BeginService(int line) {
  std::lock_guard<std::mutex> guard(lock);
  uint8_t bit = static_cast<uint8_t>(1u << line);
  // A line of equal or higher priority in service holds this one back.
  uint8_t blocking = static_cast<uint8_t>(inService & ((bit << 1) - 1));
  if ((mask & bit) || blocking)
    return false;
  inService |= bit;
  return true;
}

uint8_t INTERRUPTCONTROLLER::In(uint16_t port) {
  std::lock_guard<std::mutex> guard(lock);
  if (port == DATA)
    return mask;
  if (port == COMMAND)
    return readRegister == 1 ? inService : 0;
  return 0xFF;
}

void INTERRUPTCONTROLLER::Out(uint16_t port, uint8_t value) {
  std::lock_guard<std::mutex> guard(lock);
  if (port == DATA) {
    mask = value;
    return;
  }
  if (port != COMMAND)
    return;
  if (value == 0x20) { // non-specific EOI: the highest-priority line in service
    for (int line = 0; line < 8; ++line) {
      if (inService & (1u << line)) {
        inService = static_cast<uint8_t>(inService & ~(1u << line));
        break;
      }
    }
    ++eois;
  } else if ((value & 0xF8) == 0x60) { // specific EOI
    inService = static_cast<uint8_t>(inService & ~(1u << (value & 7)));
    ++eois;
  } else if ((value & 0x98) == 0x08 && (value & 0x02)) { // OCW3: choose IRR or ISR
    readRegister = value & 1;
  }
}

uint8_t INTERRUPTCONTROLLER::InService() {
  std::lock_guard<std::mutex> guard(lock);
  return inService;
}

uint64_t INTERRUPTCONTROLLER::EndOfInterrupts() {
  std::lock_guard<std::mutex> guard(lock);
  return eois;
}
