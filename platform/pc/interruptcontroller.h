// INTERRUPTCONTROLLER: the master programmable interrupt controller. A line
// is delivered only while it is unmasked (port 21h) and not already in
// service; the handler ends its service with an end-of-interrupt command on
// port 20h. A handler that never sends one stops further interrupts of its
// line, as on the real machine.
#pragma once

#include <cstdint>
#include <mutex>

class INTERRUPTCONTROLLER {
public:
  static constexpr uint16_t COMMAND = 0x20;
  static constexpr uint16_t DATA = 0x21;
  static constexpr uint8_t VECTOR_BASE = 0x08; // IRQ 0 is interrupt 8

  void Reset();
  // Starts service of a line if it may be delivered now.
  bool BeginService(int line);

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  uint8_t InService();
  uint64_t EndOfInterrupts();

private:
  std::mutex lock;
  uint8_t mask = 0xB8; // timer, keyboard, cascade, serial ports, floppy open
  uint8_t inService = 0;
  uint8_t readRegister = 0; // 0 IRR, 1 ISR (OCW3)
  uint64_t eois = 0;
};
