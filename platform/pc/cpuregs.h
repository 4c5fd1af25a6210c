// The register and segment records of a software-interrupt call, and the
// layout of the real-mode call structure that the DPMI host reads and writes.
#pragma once

#include <cstdint>

// General registers passed to and returned from an interrupt call.
struct INTREGS {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
  uint32_t esi = 0;
  uint32_t edi = 0;
  uint32_t cflag = 0; // non-zero when the service returned with the carry flag set
};

// Segment registers (selectors in protected mode, paragraphs in real mode).
struct SEGREGS {
  uint16_t es = 0;
  uint16_t cs = 0;
  uint16_t ss = 0;
  uint16_t ds = 0;
  uint16_t fs = 0;
  uint16_t gs = 0;
};

// The 16- and 8-bit views of a 32-bit register (AX, AL, AH of EAX, ...).
inline uint16_t Reg16(uint32_t r) {
  return static_cast<uint16_t>(r & 0xFFFFu);
}
inline uint8_t RegLo(uint32_t r) {
  return static_cast<uint8_t>(r & 0xFFu);
}
inline uint8_t RegHi(uint32_t r) {
  return static_cast<uint8_t>((r >> 8) & 0xFFu);
}
inline void SetReg16(uint32_t& r, uint32_t v) {
  r = (r & 0xFFFF0000u) | (v & 0xFFFFu);
}
inline void SetRegLo(uint32_t& r, uint32_t v) {
  r = (r & 0xFFFFFF00u) | (v & 0xFFu);
}
inline void SetRegHi(uint32_t& r, uint32_t v) {
  r = (r & 0xFFFF00FFu) | ((v & 0xFFu) << 8);
}

// Byte offsets inside the 50-byte real-mode call structure.
namespace rmcall {
constexpr int EDI = 0, ESI = 4, EBP = 8, RESERVED = 12, EBX = 16, EDX = 20, ECX = 24, EAX = 28;
constexpr int FLAGS = 32, ES = 34, DS = 36, FS = 38, GS = 40, IP = 42, CS = 44, SP = 46, SS = 48;
constexpr int SIZE = 50;
constexpr uint16_t CARRY = 0x0001; // carry bit of the flags word
} // namespace rmcall
