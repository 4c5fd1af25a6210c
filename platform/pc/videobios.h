// VIDEOBIOS: interrupt 10h of the emulated display adapter: the standard mode
// set (text mode 03h and the 320 x 200 256-colour mode 13h) and the VESA BIOS
// Extensions for the banked 256-colour modes 100h, 101h, 103h and 105h with
// one 64 KB window at A000h.
#pragma once

#include <cstdint>

#include "platform/pc/cpuregs.h"
#include "platform/pc/pcmemory.h"
#include "platform/pc/vgadac.h"
#include "platform/pc/videomemory.h"

struct CARDMODE {
  uint16_t number;
  bool graphics;
  int width;  // pixels, or text columns
  int height; // pixels, or text rows
  int bitsPerPixel;
};

// The current mode as the monitor sees it.
struct DISPLAYSTATE {
  CARDMODE mode{0x03, false, 80, 25, 4};
  bool vbe = false;        // set through 4F02h
  uint32_t rowBytes = 160; // logical scan line length
};

class VIDEOBIOS {
public:
  static constexpr uint16_t ROM_SEGMENT = 0xC000;

  VIDEOBIOS(PCMEMORY& memory, VIDEOMEMORY& video, VGADAC& dac) : memory(memory), video(video), dac(dac) {}

  // Power-on state: VESA present or not; the ROM is written, text mode set.
  void Reset(bool withVesa);

  // One INT 10h call. segs holds the real-mode segments for the functions
  // that take a buffer (ES:DI); without them (a call from protected mode
  // with registers only) such functions fail with AX = 014Fh.
  void Call(INTREGS& regs, const SEGREGS* segs);

  const DISPLAYSTATE& State() const { return state; }
  // True once after every mode change (the machine then publishes the picture).
  bool TakeModeChanged();
  // Successful window moves (4F05h) since reset.
  uint64_t BankSwitches() const { return bankSwitches; }

  // The adapter's modes (also the VBE mode list of the controller information).
  static const CARDMODE* FindMode(uint16_t number);

private:
  bool SetMode(uint16_t number, bool vbe, bool clear);
  void ControllerInfo(INTREGS& regs, const SEGREGS* segs);
  void ModeInfo(INTREGS& regs, const SEGREGS* segs);
  void ScanLineLength(INTREGS& regs);
  void WindowControl(INTREGS& regs);

  PCMEMORY& memory;
  VIDEOMEMORY& video;
  VGADAC& dac;
  DISPLAYSTATE state;
  bool vesa = true;
  bool modeChanged = false;
  uint64_t bankSwitches = 0;
};
