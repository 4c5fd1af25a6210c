// The adapter memory and its banked window.
#include "platform/pc/videomemory.h"

#include <algorithm>
#include <new>

// Allocates the adapter memory in whole zeroed banks and refuses to move the window beyond them.
void VIDEOMEMORY::Resize(size_t bytes) {
  size_t banks = std::max<size_t>(1, (bytes + BANK_SIZE - 1) / BANK_SIZE);
  // Freed first so the old and new blocks never coexist; size stays 0 if the allocation throws.
  memory.reset();
  size = 0;
  memory.reset(static_cast<uint8_t*>(std::calloc(banks, BANK_SIZE)));
  if (memory == nullptr)
    throw std::bad_alloc();
  size = banks * BANK_SIZE;
  bank = 0;
}

bool VIDEOMEMORY::SelectBank(uint32_t newBank) {
  if (newBank >= BankCount())
    return false;
  bank = newBank;
  return true;
}
