// DPMITOOL: the DOS extender's DPMI services for the video BIOS: simulated
// real-mode interrupts with chosen registers and segments, DOS memory blocks
// below 1 MB, real-mode pointers as linear addresses, and descriptors.
#pragma once

#include <cstdint>

#include "platform/pc/cpuregs.h"
#include "platform/systemtool.h"

class DPMITOOL : public SYSTEMTOOL {
public:
  DPMITOOL();
  DPMITOOL(const DPMITOOL&) = delete;
  DPMITOOL& operator=(const DPMITOOL&) = delete;
  ~DPMITOOL() override;

  // All 50 bytes of the real-mode call structure to 0.
  void InitRmRegs();
  // Fills the structure from the registers; without a segment record, ES and
  // DS receive the current protected-mode selectors (meaningless in real mode).
  void SetRmRegs(const INTREGS* in);
  void SetRmRegs(const INTREGS* in, const SEGREGS* segs);
  // Copies the structure's EDI, ESI, EBX, EDX, ECX, EAX (and with a segment
  // record ES, DS, CS, SS); the output's carry flag is left as it was.
  void GetRmRegs(INTREGS* out);
  void GetRmRegs(INTREGS* out, SEGREGS* segs);

  void Int86(int number, const INTREGS* in, INTREGS* out);
  void Int86x(int number, const INTREGS* in, INTREGS* out, const SEGREGS* segs);

  // 1 with the block's selector and real-mode segment, or 0 (both outputs 0).
  int AllocateDOSMemory(int paragraphs, uint16_t* selector, uint16_t* segment);
  void FreeDOSMemory(uint16_t selector);
  // Segment in the high 16 bits, offset in the low 16 bits.
  static uint32_t MapRealToLinear(uint32_t farPointer);

  // First selector of the run, or 0 on failure.
  uint16_t AllocateSelector(int count);
  void FreeSelector(uint16_t selector);
  int SetSelectorAddress(uint16_t selector, uint32_t base);
  int SetSelectorLimit(uint16_t selector, uint32_t limit);

  // The registers of the last service (for inspection).
  const INTREGS& LastRegisters() const { return regs; }

private:
  int SetSelectorValue(uint16_t function, uint16_t selector, uint32_t value);
  void CallDpmi();
  uint8_t* RmCall();

  INTREGS regs;
  SEGREGS segRegs;
  uint32_t rmCallAddress = 0; // the structure, in the extender heap
};
