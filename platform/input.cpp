// The keyboard interrupt routine and the key-state table it keeps.
#include "platform/input.h"

#include <thread>

#include "platform/globals.h"
#include "platform/pc/pcmachine.h"

std::atomic<uint8_t> INPUT::keyStates[INPUT::KEY_COUNT] = {};
uint32_t INPUT::savedOffset = 0;
uint16_t INPUT::savedSelector = 0;

namespace {
constexpr uint16_t KBD_DATA = 0x60;
constexpr uint16_t KBD_CONTROL = 0x61;
constexpr uint16_t PIC_COMMAND = 0x20;
constexpr uint8_t END_OF_INTERRUPT = 0x20;
constexpr uint8_t KEYBOARD_VECTOR = 0x09;
} // namespace

INPUT::~INPUT() {
  DeInit();
}

int INPUT::Init() {
  InstallKBDHandler();
  return 1;
}

void INPUT::DeInit() {
  if (installed)
    UnInstallKBDHandler();
}

void INPUT::InstallKBDHandler() {
  for (std::atomic<uint8_t>& entry : keyStates)
    entry.store(0, std::memory_order_release);
  PCMACHINE& pc = ThePC();
  INTREGS r;
  SEGREGS s;
  pc.SegRead(&s);
  SetReg16(r.eax, 0x3500 | KEYBOARD_VECTOR);
  pc.Int386x(0x21, &r, &r, &s);
  savedSelector = s.es;
  savedOffset = r.ebx;

  pc.SegRead(&s);
  SetReg16(r.eax, 0x2500 | KEYBOARD_VECTOR);
  r.edx = pc.CodeOffset(&INPUT::MyKBDHandler);
  s.ds = s.cs;
  pc.Int386x(0x21, &r, &r, &s);
  installed = 1;
}

void INPUT::UnInstallKBDHandler() {
  PCMACHINE& pc = ThePC();
  INTREGS r;
  SEGREGS s;
  pc.SegRead(&s);
  SetReg16(r.eax, 0x2500 | KEYBOARD_VECTOR);
  r.edx = savedOffset;
  s.ds = savedSelector;
  pc.Int386x(0x21, &r, &r, &s);
  installed = 0;
}

int INPUT::IsKeyDown(int scanCode) {
  if (scanCode < 0 || scanCode >= KEY_COUNT)
    return 0;
  // The machine learns that the key was looked at, so that a host can hold
  // a quick tap down until the program has seen it.
  PCMACHINE& pc = ThePC();
  const uint64_t delivered = pc.KeyBytesDelivered();
  const int down = keyStates[scanCode].load(std::memory_order_acquire) != 0 ? 1 : 0;
  pc.KeyStateRead(scanCode, delivered);
  return down;
}

void INPUT::WaitForKey(int scanCode) {
  while (keyboardInput.IsKeyDown(scanCode) != 1)
    std::this_thread::yield();
}

void INPUT::MyKBDHandler() {
  PCMACHINE& pc = ThePC();
  pc.DisableInterrupts();
  uint8_t byte = pc.InPort(KBD_DATA);
  // Break codes (bit 7) clear their entry; the prefixes E0h and E1h are
  // break codes of entries 60h and 61h like any other.
  if (byte & 0x80)
    keyStates[byte & 0x7F].store(0, std::memory_order_release);
  else
    keyStates[byte].store(1, std::memory_order_release);
  uint8_t control = pc.InPort(KBD_CONTROL);
  pc.OutPort(KBD_CONTROL, control | 0x80);
  pc.OutPort(KBD_CONTROL, control);
  pc.OutPort(PIC_COMMAND, END_OF_INTERRUPT);
  pc.EnableInterrupts();
}
