// PCMACHINE: the small emulated PC beneath the system's drivers.
//
// The system's classes are written as if on a 32-bit DOS extender: they read
// and write I/O ports, issue software interrupts with register records, and
// reach memory by linear address. This machine answers them:
//   memory      1 MB of conventional memory; the 64 KB graphics window at
//               A0000h onto the adapter's video memory (1 MB by default),
//               moved in 64 KB banks; the extender heap above 1 MB.
//   INT 10h     the video BIOS with its VESA functions (videobios).
//   INT 21h     interrupt vectors and calendar (dosservices).
//   INT 31h     DPMI: descriptors, DOS memory, simulated real-mode
//               interrupts (dpmihost).
//   ports       VGA DAC 3C6h-3C9h, input status 3DAh with a 70 Hz retrace,
//               keyboard controller 60h/61h/64h, interrupt controller 20h/21h.
//   IRQ 1       key bytes from the host arrive as keyboard interrupts that
//               run the routine installed at vector 9.
//   clock       100 ticks a second since start, from a replaceable clock.
//
// Threads: the program runs on one thread; hosts may deliver key bytes from
// another. Interrupts are delivered one at a time; the program's screen
// memory is read by hosts only through the published picture (monitor.h).
//
// There is one machine per process, reached with ThePC(). It is created on
// first use (the DPMI tool's constructor uses it first) and so outlives every
// global object of the system.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/pc/cpuregs.h"
#include "platform/pc/dosservices.h"
#include "platform/pc/dpmihost.h"
#include "platform/pc/interruptcontroller.h"
#include "platform/pc/keyboardcontroller.h"
#include "platform/pc/monitor.h"
#include "platform/pc/pcclock.h"
#include "platform/pc/pchost.h"
#include "platform/pc/pcmemory.h"
#include "platform/pc/scancodes.h"
#include "platform/pc/vectortable.h"
#include "platform/pc/vgadac.h"
#include "platform/pc/videobios.h"
#include "platform/pc/videomemory.h"

// An interrupt service routine of the program.
using PCROUTINE = void (*)();

struct PCCONFIG {
  // 8 MB: the largest mode (2560 x 1440 in rows of 4096 bytes) fits.
  size_t videoMemoryBytes = 0x800000;
  bool vesa = true; // false: a plain VGA without the VESA functions
};

class PCMACHINE {
public:
  PCMACHINE();
  PCMACHINE(const PCMACHINE&) = delete;
  PCMACHINE& operator=(const PCMACHINE&) = delete;

  // Back to the power-on state with an adapter as configured: text mode,
  // memory cleared, default vectors, no DOS blocks or extra selectors, clock
  // restarted. The extender heap, the registered routines, the clock source
  // and the listener are kept.
  void Reset(const PCCONFIG& config = PCCONFIG());

  // ---- The program's side ---------------------------------------------
  // Software interrupt with registers only, or with segment registers too.
  void Int386(int number, const INTREGS* in, INTREGS* out);
  void Int386x(int number, const INTREGS* in, INTREGS* out, SEGREGS* segs);
  // The program's current segment registers.
  void SegRead(SEGREGS* segs) const;
  uint8_t InPort(uint16_t port);
  void OutPort(uint16_t port, uint8_t value);
  // Pointer to length bytes at a linear address, or null (see PCMEMORY).
  uint8_t* Linear(uint32_t address, uint32_t length = 1) { return memory.Linear(address, length); }
  // Copies through a selector; false outside its limit.
  bool FarRead(uint16_t selector, uint32_t offset, void* to, uint32_t length);
  // The offset of a routine in the program's code segment (what the
  // address of a function is under the extender).
  uint32_t CodeOffset(PCROUTINE routine);
  // Interrupt flag; outside an interrupt routine, a cleared flag holds key
  // bytes back until it is set again.
  void DisableInterrupts();
  void EnableInterrupts();
  // The extender heap: blocks whose linear address fits a 32-bit register.
  uint32_t HeapAllocate(uint32_t bytes) { return memory.HeapAllocate(bytes); }
  void HeapFree(uint32_t address) { memory.HeapFree(address); }
  // Hundredths of a second since start.
  int32_t ClockTicks();
  // A display driver has finished showing a frame.
  void FrameShown();
  // The program's key-state table reports its reads of a key: the number
  // of key bytes delivered (KeyBytesDelivered) when it began to look.
  void KeyStateRead(int scanCode, uint64_t deliveredBefore) {
    if (scanCode >= 0 && scanCode < KEY_STATE_COUNT)
      keyStateReads[scanCode].store(deliveredBefore, std::memory_order_release);
  }

  // ---- The hosts' side ------------------------------------------------
  // Null removes the listener. Set it before the program starts.
  void SetListener(PCHOSTLISTENER* newListener) { listener = newListener; }
  // One byte from the keyboard, raised as IRQ 1. False when it was lost
  // (the controller holds the line masked or in service).
  bool RaiseKeyboardInterrupt(uint8_t byte);
  // The bytes of a key going down or up, one interrupt each.
  void SendKey(PCKEY key, bool pressed);
  MONITOR& Monitor() { return monitor; }
  // False: no host looks at the monitor, so frames shown are not copied into
  // its picture (a headless run that captures nothing). True by default.
  void SetPicturesWanted(bool wanted) { picturesWanted.store(wanted); }
  // Null goes back to the host's own clock. The clock must outlive its use.
  void SetClock(PCCLOCK* newClock);
  int64_t ClockMicroseconds() { return clock->NowMicroseconds(); }
  uint64_t FramesShown() const { return framesShown.load(); }
  // Key bytes run through the keyboard routine (or lost) so far, in order.
  uint64_t KeyBytesDelivered() const { return keyBytesDelivered.load(std::memory_order_acquire); }
  // Key bytes raised so far: the one just raised is delivered once
  // KeyBytesDelivered() reaches this count.
  uint64_t KeyBytesRaised();
  // True once the program has looked at the key after the first count
  // bytes were delivered, so that it has seen what they did to the key.
  bool KeyReadSince(int scanCode, uint64_t count) const {
    return scanCode >= 0 && scanCode < KEY_STATE_COUNT &&
           keyStateReads[scanCode].load(std::memory_order_acquire) >= count;
  }

  // ---- Inspection, for tests and hosts -------------------------------
  VIDEOMEMORY& Video() { return video; }
  PCMEMORY& Memory() { return memory; }
  VIDEOBIOS& VideoBios() { return videoBios; }
  VGADAC& Dac() { return dac; }
  KEYBOARDCONTROLLER& Keyboard() { return keyboard; }
  INTERRUPTCONTROLLER& Pic() { return pic; }
  DPMIHOST& Dpmi() { return dpmi; }
  PCVECTOR Vector(uint8_t n) { return vectors.Get(n); }
  // Vector of the BIOS's own keyboard routine, installed at reset.
  PCVECTOR BiosKeyboardVector() const { return biosKeyboard; }
  uint64_t KeyBytesLost() const { return keyBytesLost.load(); }

private:
  void RealModeInterrupt(uint8_t number, INTREGS& regs, SEGREGS& segs);
  void DeliverLocked(uint8_t byte);
  bool RunRoutine(PCVECTOR v);
  void PublishPicture();
  void AfterBiosCall();
  static void BiosKeyboardRoutine();

  VIDEOMEMORY video;
  PCMEMORY memory;
  VGADAC dac;
  KEYBOARDCONTROLLER keyboard;
  INTERRUPTCONTROLLER pic;
  VECTORTABLE vectors;
  HOSTCLOCK hostClock;
  PCCLOCK* clock = &hostClock;
  VIDEOBIOS videoBios;
  DOSSERVICES dos;
  DPMIHOST dpmi;
  MONITOR monitor;
  std::atomic<PCHOSTLISTENER*> listener{nullptr};

  std::mutex routineLock;
  std::vector<PCROUTINE> routines;
  PCVECTOR biosKeyboard;

  std::mutex interruptLock; // one interrupt at a time
  bool interruptsEnabled = true;
  std::vector<uint8_t> heldBytes;
  std::atomic<uint64_t> keyBytesLost{0};
  uint64_t keyBytesRaised = 0; // under interruptLock
  std::atomic<uint64_t> keyBytesDelivered{0};
  static constexpr int KEY_STATE_COUNT = 128;
  std::atomic<uint64_t> keyStateReads[KEY_STATE_COUNT] = {};

  std::atomic<uint64_t> framesShown{0};
  std::atomic<bool> picturesWanted{true};
  int64_t lastRetraceFrame = -1;
};

// The machine of this process.
PCMACHINE& ThePC();
