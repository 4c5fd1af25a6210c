// DPMIHOST: the DOS extender's DPMI services (INT 31h): local descriptors,
// DOS memory blocks below 1 MB with their selectors, and the simulated
// real-mode interrupt, which runs a real-mode service with the registers of a
// real-mode call structure and writes the results back into it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/pc/cpuregs.h"
#include "platform/pc/pcmemory.h"

struct PCDESCRIPTOR {
  uint32_t base = 0;
  uint32_t limit = 0;
  uint16_t dosSegment = 0; // non-zero for the selector of a DOS memory block
  bool fixed = false;      // the extender's own code and data selectors
};

class DPMIHOST {
public:
  // Selectors of the program (flat, base 0, 4 GB) and of the extender.
  static constexpr uint16_t EXTENDER_CODE = 0x0007;
  static constexpr uint16_t PROGRAM_CODE = 0x000F;
  static constexpr uint16_t PROGRAM_DATA = 0x0017;

  // realModeInterrupt runs interrupt n with real-mode registers and segments.
  using REALMODEINT = std::function<void(uint8_t, INTREGS&, SEGREGS&)>;

  DPMIHOST(PCMEMORY& memory, REALMODEINT realModeInterrupt)
      : memory(memory), realModeInterrupt(std::move(realModeInterrupt)) {}

  void Reset();
  // One INT 31h call. Sets regs.cflag on failure, with the DPMI error in AX.
  void Call(INTREGS& regs, SEGREGS& segs);

  // Pointer to length bytes at selector:offset, or null outside the limit.
  uint8_t* Address(uint16_t selector, uint32_t offset, uint32_t length);
  bool HasSelector(uint16_t selector) const { return descriptors.count(selector) != 0; }
  size_t SelectorCount() const { return descriptors.size(); }

private:
  void Fail(INTREGS& regs, uint16_t error);
  void SimulateRealModeInterrupt(INTREGS& regs, SEGREGS& segs);
  uint16_t NewSelectors(int count);

  PCMEMORY& memory;
  REALMODEINT realModeInterrupt;
  std::map<uint16_t, PCDESCRIPTOR> descriptors;
};
