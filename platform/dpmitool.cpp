// DPMI calls through INT 31h. The real-mode call structure lives in the
// extender heap, so that its linear address fits EDI as the 0300h call needs.
#include "platform/dpmitool.h"

#include <cstring>

#include "platform/pc/littleendian.h"
#include "platform/pc/pcmachine.h"

namespace {
using le::Get16;
using le::Get32;
using le::Put16;
using le::Put32;
} // namespace

// Each service loads the regs member, raises INT 31h through CallDpmi and reads its results from
// the same regs, so they hold just the latest call. A simulated real-mode interrupt needs a second
// register set: SetRmRegs fills the heap structure and points ES:EDI at it, function 0300h runs
// the interrupt, and GetRmRegs copies the outcome to the caller. The structure is allocated and
// freed with the object.
DPMITOOL::DPMITOOL() : rmCallAddress(ThePC().HeapAllocate(rmcall::SIZE)) {
  InitRmRegs();
}

DPMITOOL::~DPMITOOL() {
  ThePC().HeapFree(rmCallAddress);
}

uint8_t* DPMITOOL::RmCall() {
  return rmCallAddress != 0 ? ThePC().Linear(rmCallAddress, rmcall::SIZE) : nullptr;
}

void DPMITOOL::CallDpmi() {
  ThePC().Int386x(0x31, &regs, &regs, &segRegs);
}

void DPMITOOL::InitRmRegs() {
  if (uint8_t* s = RmCall())
    std::memset(s, 0, rmcall::SIZE);
}

void DPMITOOL::SetRmRegs(const INTREGS* in) {
  SEGREGS current;
  ThePC().SegRead(&current);
  SetRmRegs(in, &current);
}

void DPMITOOL::SetRmRegs(const INTREGS* in, const SEGREGS* segs) {
  // Clearing first keeps values of the previous interrupt out of the fields that are not written
  // below.
  InitRmRegs();
  if (uint8_t* s = RmCall()) {
    // SS:SP stays 0: the DPMI host then supplies the real-mode stack.
    Put16(s + rmcall::ES, segs->es);
    Put16(s + rmcall::DS, segs->ds);
    Put32(s + rmcall::EDI, in->edi);
    Put32(s + rmcall::ESI, in->esi);
    Put32(s + rmcall::EBX, in->ebx);
    Put32(s + rmcall::EDX, in->edx);
    Put32(s + rmcall::ECX, in->ecx);
    Put32(s + rmcall::EAX, in->eax);
  }
  ThePC().SegRead(&segRegs);
  segRegs.es = segRegs.ds; // ES:EDI must reach the structure with the program's data selector
  regs.edi = rmCallAddress;
}

void DPMITOOL::GetRmRegs(INTREGS* out) {
  GetRmRegs(out, nullptr);
}

void DPMITOOL::GetRmRegs(INTREGS* out, SEGREGS* segs) {
  const uint8_t* s = RmCall();
  // Without a structure the caller's registers stay as they were.
  if (s == nullptr)
    return;
  out->edi = Get32(s + rmcall::EDI);
  out->esi = Get32(s + rmcall::ESI);
  out->ebx = Get32(s + rmcall::EBX);
  out->edx = Get32(s + rmcall::EDX);
  out->ecx = Get32(s + rmcall::ECX);
  out->eax = Get32(s + rmcall::EAX);
  if (segs != nullptr) {
    segs->es = Get16(s + rmcall::ES);
    segs->ds = Get16(s + rmcall::DS);
    segs->cs = Get16(s + rmcall::CS);
    segs->ss = Get16(s + rmcall::SS);
  }
}

void DPMITOOL::Int86(int number, const INTREGS* in, INTREGS* out) {
  SetRmRegs(in);
  SetReg16(regs.eax, 0x0300);
  // BL is the interrupt number; BH and CX are 0, so the host gets no flags and copies no stack
  // words. This follows SetRmRegs, which has already set EDI and the segments for the call.
  SetRegLo(regs.ebx, static_cast<uint32_t>(number));
  SetRegHi(regs.ebx, 0);
  SetReg16(regs.ecx, 0);
  CallDpmi();
  GetRmRegs(out);
}

void DPMITOOL::Int86x(int number, const INTREGS* in, INTREGS* out, const SEGREGS* segs) {
  SetRmRegs(in, segs);
  SetReg16(regs.eax, 0x0300);
  SetRegLo(regs.ebx, static_cast<uint32_t>(number));
  SetRegHi(regs.ebx, 0);
  SetReg16(regs.ecx, 0);
  CallDpmi();
  GetRmRegs(out);
}

// A paragraph is 16 bytes, so 32 paragraphs make a block of 512 bytes.
int DPMITOOL::AllocateDOSMemory(int paragraphs, uint16_t* selector, uint16_t* segment) {
  SetReg16(regs.eax, 0x0100);
  SetReg16(regs.ebx, static_cast<uint32_t>(paragraphs));
  CallDpmi();
  bool ok = regs.cflag == 0 && paragraphs > 0 && paragraphs <= 0xFFFF;
  *selector = ok ? Reg16(regs.edx) : 0;
  *segment = ok ? Reg16(regs.eax) : 0;
  return ok ? 1 : 0;
}

// Takes the selector from AllocateDOSMemory, not the real-mode segment.
void DPMITOOL::FreeDOSMemory(uint16_t selector) {
  SetReg16(regs.eax, 0x0101);
  SetReg16(regs.edx, selector);
  CallDpmi();
}

uint32_t DPMITOOL::MapRealToLinear(uint32_t farPointer) {
  // C000:1234 arrives as 0xC0001234 and gives 0xC0000 + 0x1234 = 0xC1234. Nothing wraps at 1 MB:
  // FFFF:FFFF gives 0x10FFEF.
  return (farPointer >> 16) * 16u + (farPointer & 0xFFFFu);
}

uint16_t DPMITOOL::AllocateSelector(int count) {
  SetReg16(regs.eax, 0x0000);
  SetReg16(regs.ecx, static_cast<uint32_t>(count));
  CallDpmi();
  return regs.cflag ? 0 : Reg16(regs.eax);
}

void DPMITOOL::FreeSelector(uint16_t selector) {
  SetReg16(regs.eax, 0x0001);
  SetReg16(regs.ebx, selector);
  CallDpmi();
}

// Shared by base and limit, whose services both take the value as CX:DX: 0x000B8000 goes out as CX
// = 0x000B and DX = 0x8000. The result is 0 when the host sets carry, otherwise AX as the host
// left it.
int DPMITOOL::SetSelectorValue(uint16_t function, uint16_t selector, uint32_t value) {
  SetReg16(regs.eax, function);
  SetReg16(regs.ebx, selector);
  SetReg16(regs.ecx, value >> 16);
  SetReg16(regs.edx, value & 0xFFFFu);
  CallDpmi();
  return regs.cflag ? 0 : Reg16(regs.eax);
}

int DPMITOOL::SetSelectorAddress(uint16_t selector, uint32_t base) {
  return SetSelectorValue(0x0007, selector, base);
}

int DPMITOOL::SetSelectorLimit(uint16_t selector, uint32_t limit) {
  return SetSelectorValue(0x0008, selector, limit);
}
