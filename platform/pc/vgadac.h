// VGADAC: the VGA colour lookup table (ports 3C6h to 3C9h). 256 entries of
// three 6-bit components, loaded and read through an auto-incrementing index:
// every third data access moves on to the next entry.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

class VGADAC {
public:
  static constexpr uint16_t PIXEL_MASK = 0x3C6;
  static constexpr uint16_t READ_INDEX = 0x3C7; // write: read index; read: state
  static constexpr uint16_t WRITE_INDEX = 0x3C8;
  static constexpr uint16_t DATA = 0x3C9;

  VGADAC() { Reset(); }

  // Power-on and mode-set state: the 16 standard colours, the rest black.
  void Reset();

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // What the monitor shows: the 768 six-bit components and the pixel mask.
  void Read(std::array<uint8_t, 768>& components, uint8_t& pixelMask);
  // Number of writes to entries so far (tells a host whether to look again).
  uint64_t ChangeCount();

private:
  std::mutex lock;
  std::array<uint8_t, 768> dac{};
  uint8_t mask = 0xFF;
  uint8_t writeIndex = 0;
  uint8_t readIndex = 0;
  uint8_t writePhase = 0; // component 0..2 of the entry being written
  uint8_t readPhase = 0;
  uint8_t pendingWrite[3] = {0, 0, 0};
  bool lastWasRead = false; // state of port 3C7h
  uint64_t changes = 0;
};
