// VIDEOMEMORY: the display adapter's memory and the position of its 64 KB
// graphics window (window A at A0000h), moved in 64 KB banks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class VIDEOMEMORY {
public:
  static constexpr uint32_t BANK_SIZE = 0x10000;

  // bytes is rounded up to whole banks; at least one bank.
  explicit VIDEOMEMORY(size_t bytes = 0x100000) { Resize(bytes); }

  void Resize(size_t bytes);
  void Fill(uint8_t value) { std::fill(memory.get(), memory.get() + size, value); }
  // The first `bytes` bytes only (all of them when there are fewer).
  void Fill(uint8_t value, size_t bytes) {
    std::fill(memory.get(), memory.get() + std::min(bytes, size), value);
  }

  size_t Size() const { return size; }
  uint32_t BankCount() const { return static_cast<uint32_t>(size / BANK_SIZE); }
  uint32_t Bank() const { return bank; }
  // False (and the window stays where it is) for a bank beyond the memory.
  bool SelectBank(uint32_t newBank);

  // The bytes the window shows now.
  uint8_t* Window() { return memory.get() + static_cast<size_t>(bank) * BANK_SIZE; }
  uint8_t* Data() { return memory.get(); }
  const uint8_t* Data() const { return memory.get(); }

private:
  struct FREE {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  // Zeroed by the system's allocator: a large adapter costs the host only the
  // pages a mode actually draws into.
  std::unique_ptr<uint8_t[], FREE> memory;
  size_t size = 0;
  uint32_t bank = 0;
};
