// The adapter memory and its banked window.
#include "platform/pc/videomemory.h"

#include <algorithm>

void VIDEOMEMORY::Resize(size_t bytes) {
  size_t banks = std::max<size_t>(1, (bytes + BANK_SIZE - 1) / BANK_SIZE);
  memory.assign(banks * BANK_SIZE, 0);
  bank = 0;
}

bool VIDEOMEMORY::SelectBank(uint32_t newBank) {
  if (newBank >= BankCount())
    return false;
  bank = newBank;
  return true;
}
