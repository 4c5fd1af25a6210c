// PCHOSTLISTENER: what a host hears from the emulated PC. A host (the window
// or the headless screen) registers one listener with PCMACHINE::SetListener;
// it reads the picture from PCMACHINE::Monitor() and types with
// PCMACHINE::RaiseKeyboardInterrupt or SendKey, from any thread.
#pragma once

#include <cstdint>

class PCHOSTLISTENER {
public:
  virtual ~PCHOSTLISTENER() = default;
  // On the program's thread, right after a display driver has shown a frame
  // and the picture has been published; frameNumber counts from 1. The
  // program waits while this runs: a host may pace frames here, capture the
  // picture, or type keys that the program must see before its next frame.
  virtual void OnFrameShown(uint64_t frameNumber) { (void)frameNumber; }
  // On the program's thread, after the program has set an interrupt vector
  // (for interrupt 9: it has taken over the keyboard).
  virtual void OnVectorSet(uint8_t vector) { (void)vector; }
};
