// The machine: routes ports and interrupts to the blocks, delivers keyboard
// interrupts, publishes the picture and keeps the clock.
#include "platform/pc/pcmachine.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/vgastatus.h"

namespace {
// Set while an interrupt routine runs on this thread.
thread_local bool inInterrupt = false;

// The routine at index i of the routines list gets the made-up code offset ROUTINE_BASE + i *
// ROUTINE_STEP, so the third one registered is 0x1020. Offset 0 never names a routine.
constexpr uint32_t ROUTINE_BASE = 0x1000;
constexpr uint32_t ROUTINE_STEP = 0x10;
} // namespace

PCMACHINE& ThePC() {
  static PCMACHINE machine;
  return machine;
}

PCMACHINE::PCMACHINE()
    : memory(video), videoBios(memory, video, dac), dos(vectors, clock),
      dpmi(memory, [this](uint8_t n, INTREGS& r, SEGREGS& s) { RealModeInterrupt(n, r, s); }) {
  biosKeyboard = PCVECTOR{DPMIHOST::EXTENDER_CODE, CodeOffset(&PCMACHINE::BiosKeyboardRoutine)};
  Reset();
}

void PCMACHINE::Reset(const PCCONFIG& config) {
  video.Resize(config.videoMemoryBytes);
  memory.ClearConventional();
  dac.Reset();
  keyboard.Reset();
  pic.Reset();
  // Offset 0 lies below ROUTINE_BASE, so RunRoutine refuses these default vectors and an interrupt
  // through one of them does nothing.
  vectors.Fill(PCVECTOR{DPMIHOST::EXTENDER_CODE, 0});
  vectors.Set(9, biosKeyboard);
  dpmi.Reset();
  videoBios.Reset(config.vesa);
  // Drops any mode change the BIOS reset may have noted, since the picture is published below once
  // the counters are cleared.
  videoBios.TakeModeChanged();
  clock->Restart();
  {
    std::lock_guard<std::mutex> guard(interruptLock);
    interruptsEnabled = true;
    heldBytes.clear();
    keyBytesRaised = 0;
  }
  keyBytesLost = 0;
  keyBytesDelivered = 0;
  for (std::atomic<uint64_t>& read : keyStateReads)
    read = 0;
  framesShown = 0;
  lastRetraceFrame = -1;
  PublishPicture();
}

void PCMACHINE::SetClock(PCCLOCK* newClock) {
  clock = newClock != nullptr ? newClock : &hostClock;
}

// ---- Interrupts ----------------------------------------------------------

void PCMACHINE::Int386(int number, const INTREGS* in, INTREGS* out) {
  Int386x(number, in, out, nullptr);
}

// Works on local copies, so in and out may be the same record. For numbers other than 10h, 21h and
// 31h the routine at the vector takes no registers, and r comes back as it went in.
void PCMACHINE::Int386x(int number, const INTREGS* in, INTREGS* out, SEGREGS* segs) {
  INTREGS r = *in;
  SEGREGS s;
  if (segs != nullptr)
    s = *segs;
  else
    SegRead(&s);
  int vectorSet = -1;
  switch (number) {
  case 0x10:
    r.cflag = 0;
    videoBios.Call(r, nullptr);
    break;
  case 0x21:
    r.cflag = 0;
    vectorSet = dos.Call(r, s);
    break;
  case 0x31:
    dpmi.Call(r, s);
    break;
  default:
    RunRoutine(vectors.Get(static_cast<uint8_t>(number)));
    break;
  }
  // Covers a mode set directly through INT 10h as well as one simulated through INT 31h, which
  // reaches the video BIOS by RealModeInterrupt.
  AfterBiosCall();
  *out = r;
  if (segs != nullptr)
    *segs = s;
  PCHOSTLISTENER* l = listener.load();
  if (vectorSet >= 0 && l != nullptr)
    l->OnVectorSet(static_cast<uint8_t>(vectorSet));
}

void PCMACHINE::RealModeInterrupt(uint8_t number, INTREGS& regs, SEGREGS& segs) {
  if (number == 0x10) {
    videoBios.Call(regs, &segs);
  } else if (number == 0x21) {
    uint8_t ah = RegHi(regs.eax);
    if (ah == 0x2A || ah == 0x2C) // the real-mode vectors are not the program's
      dos.Call(regs, segs);
  }
  // Every other real-mode interrupt returns at once.
}

void PCMACHINE::AfterBiosCall() {
  if (videoBios.TakeModeChanged())
    PublishPicture();
}

void PCMACHINE::SegRead(SEGREGS* segs) const {
  segs->cs = DPMIHOST::PROGRAM_CODE;
  segs->ds = segs->es = segs->ss = DPMIHOST::PROGRAM_DATA;
  segs->fs = segs->gs = 0;
}

// A routine that is already known gets its old offset back. Entries are never removed or moved,
// because vectors store offsets that must keep naming the same routine.
uint32_t PCMACHINE::CodeOffset(PCROUTINE routine) {
  std::lock_guard<std::mutex> guard(routineLock);
  for (size_t i = 0; i < routines.size(); ++i)
    if (routines[i] == routine)
      return ROUTINE_BASE + static_cast<uint32_t>(i) * ROUTINE_STEP;
  routines.push_back(routine);
  return ROUTINE_BASE + static_cast<uint32_t>(routines.size() - 1) * ROUTINE_STEP;
}

// Turns a vector back into a function and calls it. Offset 0x1010 gives index 1, while 0x1018 is
// refused because it falls between two steps. False means that nothing was run.
bool PCMACHINE::RunRoutine(PCVECTOR v) {
  if (v.selector != DPMIHOST::PROGRAM_CODE && v.selector != DPMIHOST::EXTENDER_CODE)
    return false;
  if (v.offset < ROUTINE_BASE || (v.offset - ROUTINE_BASE) % ROUTINE_STEP != 0)
    return false;
  PCROUTINE routine = nullptr;
  {
    std::lock_guard<std::mutex> guard(routineLock);
    size_t index = (v.offset - ROUTINE_BASE) / ROUTINE_STEP;
    if (index < routines.size())
      routine = routines[index];
  }
  if (routine == nullptr)
    return false;
  // Called after routineLock is released, so the routine may itself use CodeOffset.
  routine();
  return true;
}

// A raised byte adds one to keyBytesDelivered, either now or, if it is held, later in
// EnableInterrupts. A refused byte counts too, so a host waiting for the delivered count to reach
// the raised count is not left waiting by a lost key. The routine runs on the caller's thread with
// interruptLock held.
bool PCMACHINE::RaiseKeyboardInterrupt(uint8_t byte) {
  std::lock_guard<std::mutex> guard(interruptLock);
  ++keyBytesRaised;
  if (!interruptsEnabled) {
    heldBytes.push_back(byte);
    return true;
  }
  // The byte must be in the controller before the routine runs, since the routine fetches it from
  // the data port.
  keyboard.Receive(byte);
  if (!pic.BeginService(1)) {
    ++keyBytesLost;
    keyBytesDelivered.fetch_add(1, std::memory_order_release);
    return false;
  }
  DeliverLocked(byte);
  return true;
}

uint64_t PCMACHINE::KeyBytesRaised() {
  std::lock_guard<std::mutex> guard(interruptLock);
  return keyBytesRaised;
}

// The caller holds interruptLock. The flag makes DisableInterrupts and EnableInterrupts return
// early inside the routine; without it they would lock the same non-recursive mutex again and
// hang.
void PCMACHINE::DeliverLocked(uint8_t) {
  bool outer = inInterrupt;
  inInterrupt = true;
  RunRoutine(vectors.Get(INTERRUPTCONTROLLER::VECTOR_BASE + 1));
  inInterrupt = outer;
  // After the routine's own stores, so that a reader who sees the count
  // sees what the byte did.
  keyBytesDelivered.fetch_add(1, std::memory_order_release);
}

void PCMACHINE::SendKey(PCKEY key, bool pressed) {
  for (uint8_t b : PcKeyBytes(key, pressed))
    RaiseKeyboardInterrupt(b);
}

// Taking the lock also waits out a delivery in progress on another thread, so once this returns no
// keyboard delivery is running and later bytes are held.
void PCMACHINE::DisableInterrupts() {
  if (inInterrupt)
    return; // the processor already cleared the flag on entry
  std::lock_guard<std::mutex> guard(interruptLock);
  interruptsEnabled = false;
}

void PCMACHINE::EnableInterrupts() {
  if (inInterrupt)
    return; // deliveries are one at a time: nothing can nest
  std::lock_guard<std::mutex> guard(interruptLock);
  interruptsEnabled = true;
  std::vector<uint8_t> held;
  // Held bytes go out in arrival order under the same lock, so a new byte from a host cannot
  // overtake them.
  held.swap(heldBytes);
  for (uint8_t b : held) {
    keyboard.Receive(b);
    if (pic.BeginService(1)) {
      DeliverLocked(b);
    } else {
      ++keyBytesLost;
      keyBytesDelivered.fetch_add(1, std::memory_order_release);
    }
  }
}

void PCMACHINE::BiosKeyboardRoutine() {
  // The BIOS takes the byte and acknowledges it; nothing here reads its buffer.
  PCMACHINE& pc = ThePC();
  pc.InPort(KEYBOARDCONTROLLER::DATA);
  uint8_t control = pc.InPort(KEYBOARDCONTROLLER::CONTROL);
  // Pulsing bit 7 of the control port acknowledges the byte to the keyboard; the value read before
  // is then put back.
  pc.OutPort(KEYBOARDCONTROLLER::CONTROL, control | 0x80);
  pc.OutPort(KEYBOARDCONTROLLER::CONTROL, control);
  // Ends the service of IRQ 1; while the line stays in service, later key bytes are lost.
  pc.OutPort(INTERRUPTCONTROLLER::COMMAND, 0x20);
}

// ---- Ports ---------------------------------------------------------------

uint8_t PCMACHINE::InPort(uint16_t port) {
  switch (port) {
  case INTERRUPTCONTROLLER::COMMAND:
  case INTERRUPTCONTROLLER::DATA:
    return pic.In(port);
  case KEYBOARDCONTROLLER::DATA:
  case KEYBOARDCONTROLLER::CONTROL:
  case KEYBOARDCONTROLLER::STATUS:
    return keyboard.In(port);
  case VGADAC::PIXEL_MASK:
  case VGADAC::READ_INDEX:
  case VGADAC::WRITE_INDEX:
  case VGADAC::DATA:
    return dac.In(port);
  case VGASTATUS::PORT: {
    int64_t us = clock->NowMicroseconds();
    // A keyboard routine may run on a host's thread, so the inInterrupt test keeps it from copying
    // screen memory the program may be writing. The frame number limits a polling loop to one
    // publication per retrace.
    bool retrace = VGASTATUS::InRetrace(us);
    // The monitor takes a new picture at every retrace the program sees.
    if (retrace && !inInterrupt) {
      int64_t frame = VGASTATUS::FrameAt(us);
      if (frame != lastRetraceFrame) {
        lastRetraceFrame = frame;
        PublishPicture();
      }
    }
    return retrace ? 0x09 : 0x00;
  }
  default:
    return 0xFF; // nothing answers on an unused port
  }
}

void PCMACHINE::OutPort(uint16_t port, uint8_t value) {
  switch (port) {
  case INTERRUPTCONTROLLER::COMMAND:
  case INTERRUPTCONTROLLER::DATA:
    pic.Out(port, value);
    break;
  case KEYBOARDCONTROLLER::DATA:
  case KEYBOARDCONTROLLER::CONTROL:
  case KEYBOARDCONTROLLER::STATUS:
    keyboard.Out(port, value);
    break;
  case VGADAC::PIXEL_MASK:
  case VGADAC::READ_INDEX:
  case VGADAC::WRITE_INDEX:
  case VGADAC::DATA:
    dac.Out(port, value);
    break;
  default:
    break;
  }
}

// ---- Memory, clock, picture ---------------------------------------------

bool PCMACHINE::FarRead(uint16_t selector, uint32_t offset, void* to, uint32_t length) {
  uint8_t* from = dpmi.Address(selector, offset, length);
  if (from == nullptr)
    return false;
  std::memcpy(to, from, length);
  return true;
}

int32_t PCMACHINE::ClockTicks() {
  return static_cast<int32_t>(clock->NowMicroseconds() / 10000);
}

void PCMACHINE::FrameShown() {
  uint64_t n = ++framesShown;
  PublishPicture();
  PCHOSTLISTENER* l = listener.load();
  if (l != nullptr)
    l->OnFrameShown(n);
}

// Returning early leaves the generation as it was, so hosts in WaitForNew are not woken. Otherwise
// the copying runs under the monitor's lock, and a reader never gets half a picture.
void PCMACHINE::PublishPicture() {
  if (!picturesWanted.load(std::memory_order_relaxed))
    return;
  const DISPLAYSTATE& state = videoBios.State();
  monitor.Publish([&](MONITORPICTURE& p) {
    p.modeNumber = state.mode.number;
    p.width = state.mode.width;
    p.height = state.mode.height;
    p.framesShown = framesShown.load();
    dac.Read(p.dac, p.pixelMask);
    if (!state.mode.graphics) {
      p.kind = PCDISPLAYKIND::TEXT;
      size_t bytes = static_cast<size_t>(p.width) * p.height * 2;
      p.pixels.resize(bytes);
      std::memcpy(p.pixels.data(), memory.Linear(PCMEMORY::TEXT_START, static_cast<uint32_t>(bytes)), bytes);
      return;
    }
    p.kind = PCDISPLAYKIND::GRAPHICS;
    // One pass over the picture: rows the memory does not reach are black.
    const size_t width = static_cast<size_t>(p.width);
    const size_t bytes = width * static_cast<size_t>(p.height);
    p.pixels.resize(bytes);
    if (bytes == 0)
      return;
    size_t rows = 0;
    if (state.rowBytes == width) {
      rows = std::min(static_cast<size_t>(p.height), width > 0 ? video.Size() / width : 0);
      std::memcpy(p.pixels.data(), video.Data(), rows * width);
    } else {
      for (; rows < static_cast<size_t>(p.height); ++rows) {
        const size_t start = rows * state.rowBytes;
        // Only rows that fit whole are copied. For 2560 x 1440 in rows of 4096 bytes with 1 MB of
        // video memory, row 255 ends at 1047040 and fits but row 256 does not, so 256 rows are
        // copied and 1184 are filled with index 0.
        if (start + width > video.Size())
          break;
        std::memcpy(p.pixels.data() + rows * width, video.Data() + start, width);
      }
    }
    std::memset(p.pixels.data() + rows * width, 0, bytes - rows * width);
  });
}
