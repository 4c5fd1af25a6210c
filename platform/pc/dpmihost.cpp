// INT 31h. Error codes are those of DPMI 1.0 (8001h unsupported function,
// 8011h descriptor unavailable, 8022h invalid selector, 0008h/0009h for DOS
// memory), returned in AX with the carry flag set.
#include "platform/pc/dpmihost.h"
#include "platform/pc/littleendian.h"

#include <cstring>

namespace {
// Indexes 0 to 2 belong to the three fixed selectors (0007h, 000Fh, 0017h). The last index gives
// 8191 * 8 + 7 = FFFFh, the largest value 16 bits hold.
constexpr uint16_t FIRST_FREE_INDEX = 4;
constexpr uint16_t LAST_INDEX = 8191;
uint16_t SelectorOf(uint16_t index) {
  // The index sits above three low bits, which are all set: local table, privilege level 3. Index
  // 4 gives 0027h.
  return static_cast<uint16_t>(index * 8 + 7);
}

using le::Get16;
using le::Get32;
using le::Put16;
using le::Put32;
} // namespace

// Descriptors and DOS blocks are dropped together, so no selector outlives its block. Until this
// has run the table is empty and Address returns null for every selector.
void DPMIHOST::Reset() {
  descriptors.clear();
  descriptors[EXTENDER_CODE] = PCDESCRIPTOR{0, 0xFFFFFFFFu, 0, true};
  descriptors[PROGRAM_CODE] = PCDESCRIPTOR{0, 0xFFFFFFFFu, 0, true};
  descriptors[PROGRAM_DATA] = PCDESCRIPTOR{0, 0xFFFFFFFFu, 0, true};
  memory.DosFreeAll();
}

void DPMIHOST::Fail(INTREGS& regs, uint16_t error) {
  SetReg16(regs.eax, error);
  regs.cflag = 1;
}

// First fit: looks for count neighbouring free indexes and claims them with empty descriptors.
// With 0027h taken, a request for two claims 002Fh and 0037h and returns 002Fh. 0 can stand for
// failure because the lowest selector given out is 0027h.
uint16_t DPMIHOST::NewSelectors(int count) {
  if (count <= 0)
    return 0;
  for (uint16_t first = FIRST_FREE_INDEX; first + count - 1 <= LAST_INDEX; ++first) {
    bool free = true;
    for (int k = 0; k < count && free; ++k)
      free = descriptors.count(SelectorOf(static_cast<uint16_t>(first + k))) == 0;
    if (!free)
      continue;
    for (int k = 0; k < count; ++k)
      descriptors[SelectorOf(static_cast<uint16_t>(first + k))] = PCDESCRIPTOR{};
    return SelectorOf(first);
  }
  return 0;
}

uint8_t* DPMIHOST::Address(uint16_t selector, uint32_t offset, uint32_t length) {
  auto it = descriptors.find(selector);
  if (it == descriptors.end() || length == 0)
    return nullptr;
  // The limit is the last valid offset, not a size: with limit 31, two bytes at offset 30 pass and
  // two at 31 do not. The 64-bit sum keeps a large offset from wrapping round to a small one.
  uint64_t last = static_cast<uint64_t>(offset) + length - 1;
  if (last > it->second.limit)
    return nullptr;
  return memory.Linear(it->second.base + offset, length);
}

void DPMIHOST::Call(INTREGS& regs, SEGREGS& segs) {
  regs.cflag = 0;
  uint16_t bx = Reg16(regs.ebx);
  // CX holds the high half and DX the low: 0012h and 3400h make 00123400h.
  uint32_t value32 = (static_cast<uint32_t>(Reg16(regs.ecx)) << 16) | Reg16(regs.edx);
  switch (Reg16(regs.eax)) {
  case 0x0000: { // allocate LDT descriptors
    uint16_t first = NewSelectors(Reg16(regs.ecx));
    if (first == 0)
      return Fail(regs, 0x8011);
    SetReg16(regs.eax, first);
    return;
  }
  case 0x0001: { // free LDT descriptor
    auto it = descriptors.find(bx);
    // A DOS block's selector is refused here, since erasing it alone would leave the block
    // allocated; function 0101h releases both.
    if (it == descriptors.end() || it->second.fixed || it->second.dosSegment != 0)
      return Fail(regs, 0x8022);
    descriptors.erase(it);
    return;
  }
  case 0x0007:
  case 0x0008: { // set segment base address, set segment limit
    auto it = descriptors.find(bx);
    if (it == descriptors.end() || it->second.fixed || it->second.dosSegment != 0)
      return Fail(regs, 0x8022);
    if (Reg16(regs.eax) == 0x0007)
      it->second.base = value32;
    else
      it->second.limit = value32;
    return;
  }
  case 0x0100: { // allocate DOS memory block
    uint16_t largest = 0;
    uint16_t segment = memory.DosAllocate(bx, largest);
    if (segment == 0) {
      // On failure BX tells the caller the largest block it could still ask for.
      SetReg16(regs.ebx, largest);
      return Fail(regs, 0x0008);
    }
    uint16_t selector = NewSelectors(1);
    if (selector == 0) {
      // Without a selector the caller could never free the block through 0101h, so it is given
      // back.
      memory.DosFree(segment);
      return Fail(regs, 0x8011);
    }
    // BX counts paragraphs of 16 bytes: two at segment 1000h give base 10000h and limit 31.
    descriptors[selector] = PCDESCRIPTOR{segment * 16u, bx * 16u - 1u, segment, false};
    SetReg16(regs.eax, segment);
    SetReg16(regs.edx, selector);
    return;
  }
  case 0x0101: { // free DOS memory block
    auto it = descriptors.find(Reg16(regs.edx));
    if (it == descriptors.end() || it->second.dosSegment == 0)
      return Fail(regs, 0x0009);
    // The segment is read from the descriptor, so the block has to go before the entry is erased.
    memory.DosFree(it->second.dosSegment);
    descriptors.erase(it);
    return;
  }
  case 0x0300:
    return SimulateRealModeInterrupt(regs, segs);
  default:
    return Fail(regs, 0x8001);
  }
}

void DPMIHOST::SimulateRealModeInterrupt(INTREGS& regs, SEGREGS& segs) {
  // ES:EDI must cover the whole 50-byte structure; otherwise the interrupt does not run.
  uint8_t* s = Address(segs.es, regs.edi, rmcall::SIZE);
  if (s == nullptr)
    return Fail(regs, 0x8021);
  INTREGS r;
  SEGREGS rs;
  r.edi = Get32(s + rmcall::EDI);
  r.esi = Get32(s + rmcall::ESI);
  r.ebx = Get32(s + rmcall::EBX);
  r.edx = Get32(s + rmcall::EDX);
  r.ecx = Get32(s + rmcall::ECX);
  r.eax = Get32(s + rmcall::EAX);
  uint16_t flags = Get16(s + rmcall::FLAGS);
  r.cflag = flags & rmcall::CARRY;
  rs.es = Get16(s + rmcall::ES);
  rs.ds = Get16(s + rmcall::DS);
  rs.fs = Get16(s + rmcall::FS);
  rs.gs = Get16(s + rmcall::GS);
  rs.cs = Get16(s + rmcall::CS);
  rs.ss = Get16(s + rmcall::SS);
  // The service works on copies in r and rs; the caller's own registers stay as they were, and
  // results reach it only through the structure.
  realModeInterrupt(RegLo(regs.ebx), r, rs);
  Put32(s + rmcall::EDI, r.edi);
  Put32(s + rmcall::ESI, r.esi);
  Put32(s + rmcall::EBX, r.ebx);
  Put32(s + rmcall::EDX, r.edx);
  Put32(s + rmcall::ECX, r.ecx);
  Put32(s + rmcall::EAX, r.eax);
  // Only the carry bit follows the service's outcome; the other flags return as passed in, so
  // 0246h becomes 0247h on an error. CS, SS, SP, IP and EBP are not written back.
  flags = static_cast<uint16_t>((flags & ~rmcall::CARRY) | (r.cflag ? rmcall::CARRY : 0));
  Put16(s + rmcall::FLAGS, flags);
  Put16(s + rmcall::ES, rs.es);
  Put16(s + rmcall::DS, rs.ds);
  Put16(s + rmcall::FS, rs.fs);
  Put16(s + rmcall::GS, rs.gs);
}
