// KEYBOARDCONTROLLER: the keyboard's side of the machine. Port 60h holds the
// last byte the keyboard sent; port 61h is system control port B, whose bit 7
// pulsed high acknowledges the byte; port 64h reports the buffer state.
#pragma once

#include <cstdint>
#include <mutex>

class KEYBOARDCONTROLLER {
public:
  static constexpr uint16_t DATA = 0x60;
  static constexpr uint16_t CONTROL = 0x61;
  static constexpr uint16_t STATUS = 0x64;

  void Reset();
  // A byte from the keyboard arrives in the output buffer.
  void Receive(uint8_t byte);

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // Bytes acknowledged through port 61h since reset.
  uint64_t Acknowledged();

private:
  std::mutex lock;
  uint8_t output = 0;
  bool full = false;
  uint8_t control = 0x0C; // timer gate and speaker off, parity checks off
  uint64_t acknowledged = 0;
};
