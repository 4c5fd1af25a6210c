// The video BIOS and its VESA functions. A VBE call reports success with
// AX = 004Fh, a refused call with AX = 014Fh, and a call that makes no sense in
// the current mode with AX = 034Fh; functions the adapter lacks leave AX as it
// was, so AL is not 4Fh.
#include "platform/pc/videobios.h"
#include "platform/pc/littleendian.h"

#include <cstring>

namespace {

const CARDMODE kModes[] = {
    {0x03, false, 80, 25, 4},
    {0x13, true, 320, 200, 8},
    {0x100, true, 640, 400, 8},
    {0x101, true, 640, 480, 8},
    {0x103, true, 800, 600, 8},
    {0x105, true, 1024, 768, 8},
    // Today's monitor sizes: 1280 x 1024 by its VBE number, the others by numbers of this adapter's own.
    {0x107, true, 1280, 1024, 8},
    {0x120, true, 1600, 1200, 8},
    {0x121, true, 1920, 1080, 8},
    {0x122, true, 2560, 1440, 8},
};

constexpr uint16_t VBE_OK = 0x004F;
constexpr uint16_t VBE_FAILED = 0x014F;
constexpr uint16_t VBE_WRONG_MODE = 0x034F;

// Where the ROM keeps its strings and the VBE mode list.
constexpr uint16_t ROM_OEM = 0x0100;
constexpr uint16_t ROM_VENDOR = 0x0140;
constexpr uint16_t ROM_PRODUCT = 0x0160;
constexpr uint16_t ROM_REVISION = 0x0180;
constexpr uint16_t ROM_MODES = 0x01A0;
const char* const kOem = "Corvandel emulated SVGA";
const char* const kVendor = "Corvandel";
const char* const kProduct = "Banked 256-colour adapter";
const char* const kRevision = "1.0";

using le::Put16;
using le::Put32;
uint32_t Far(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 16) | offset;
}

} // namespace

const CARDMODE* VIDEOBIOS::FindMode(uint16_t number) {
  for (const CARDMODE& m : kModes)
    if (m.number == number)
      return &m;
  return nullptr;
}

void VIDEOBIOS::Reset(bool withVesa) {
  vesa = withVesa;
  bankSwitches = 0;
  uint8_t* rom = memory.Linear(PCMEMORY::ROM_START, 0x200);
  std::memset(rom, 0, 0x200);
  rom[0] = 0x55; // option ROM signature
  rom[1] = 0xAA;
  std::strcpy(reinterpret_cast<char*>(rom + ROM_OEM), kOem);
  std::strcpy(reinterpret_cast<char*>(rom + ROM_VENDOR), kVendor);
  std::strcpy(reinterpret_cast<char*>(rom + ROM_PRODUCT), kProduct);
  std::strcpy(reinterpret_cast<char*>(rom + ROM_REVISION), kRevision);
  int i = 0;
  for (const CARDMODE& m : kModes)
    if (m.number >= 0x100)
      Put16(rom + ROM_MODES + 2 * i++, m.number);
  Put16(rom + ROM_MODES + 2 * i, 0xFFFF);
  SetMode(0x03, false, true);
}

bool VIDEOBIOS::TakeModeChanged() {
  bool was = modeChanged;
  modeChanged = false;
  return was;
}

bool VIDEOBIOS::SetMode(uint16_t number, bool vbe, bool clear) {
  const CARDMODE* mode = FindMode(number);
  if (mode == nullptr)
    return false;
  uint32_t rowBytes = mode->graphics ? static_cast<uint32_t>(mode->width) : 160;
  if (mode->graphics && static_cast<uint64_t>(rowBytes) * mode->height > video.Size())
    return false;
  state.mode = *mode;
  state.vbe = vbe;
  state.rowBytes = rowBytes;
  video.SelectBank(0);
  if (clear) {
    if (mode->graphics) {
      // The memory the mode shows (the whole 8 MB would be touched for a
      // 640 x 480 screen otherwise).
      video.Fill(0, static_cast<size_t>(rowBytes) * mode->height);
    } else {
      uint8_t* text = memory.Linear(PCMEMORY::TEXT_START, 0x8000);
      for (uint32_t k = 0; k < 0x8000; k += 2) {
        text[k] = ' ';
        text[k + 1] = 0x07;
      }
    }
  }
  dac.Reset();
  modeChanged = true;
  return true;
}

void VIDEOBIOS::Call(INTREGS& regs, const SEGREGS* segs) {
  uint8_t ah = RegHi(regs.eax);
  if (ah == 0x00) { // set mode; bit 7 keeps the memory
    uint8_t al = RegLo(regs.eax);
    uint16_t number = al & 0x7F;
    if (number == 0x03 || number == 0x13)
      SetMode(number, false, (al & 0x80) == 0);
    return;
  }
  if (ah == 0x0F) { // get mode
    SetRegLo(regs.eax, state.mode.number < 0x100 ? state.mode.number : 0x13);
    SetRegHi(regs.eax, state.mode.graphics ? state.mode.width / 8 : state.mode.width);
    SetRegHi(regs.ebx, 0);
    return;
  }
  if (ah != 0x4F || !vesa)
    return;
  switch (RegLo(regs.eax)) {
  case 0x00:
    ControllerInfo(regs, segs);
    break;
  case 0x01:
    ModeInfo(regs, segs);
    break;
  case 0x02: {
    uint16_t bx = Reg16(regs.ebx);
    bool linear = (bx & 0x4000) != 0; // no linear frame buffer on this adapter
    bool ok = !linear && SetMode(bx & 0x1FF, true, (bx & 0x8000) == 0);
    SetReg16(regs.eax, ok ? VBE_OK : VBE_FAILED);
    break;
  }
  case 0x03:
    SetReg16(regs.ebx, state.mode.number);
    SetReg16(regs.eax, VBE_OK);
    break;
  case 0x05:
    WindowControl(regs);
    break;
  case 0x06:
    ScanLineLength(regs);
    break;
  default:
    break;
  }
}

void VIDEOBIOS::ControllerInfo(INTREGS& regs, const SEGREGS* segs) {
  uint8_t* block = segs ? memory.Linear(segs->es * 16u + Reg16(regs.edi), 512) : nullptr;
  if (block == nullptr) {
    SetReg16(regs.eax, VBE_FAILED);
    return;
  }
  std::memset(block, 0, 512);
  std::memcpy(block, "VESA", 4);
  Put16(block + 4, 0x0200);
  Put32(block + 6, Far(ROM_SEGMENT, ROM_OEM));
  Put32(block + 10, 0); // capabilities: fixed 6-bit DAC, VGA compatible
  Put32(block + 14, Far(ROM_SEGMENT, ROM_MODES));
  Put16(block + 18, video.BankCount()); // memory in 64 KB units
  Put16(block + 20, 0x0100);
  Put32(block + 22, Far(ROM_SEGMENT, ROM_VENDOR));
  Put32(block + 26, Far(ROM_SEGMENT, ROM_PRODUCT));
  Put32(block + 30, Far(ROM_SEGMENT, ROM_REVISION));
  SetReg16(regs.eax, VBE_OK);
}

void VIDEOBIOS::ModeInfo(INTREGS& regs, const SEGREGS* segs) {
  const CARDMODE* mode = FindMode(Reg16(regs.ecx) & 0x1FF);
  uint8_t* block = segs ? memory.Linear(segs->es * 16u + Reg16(regs.edi), 256) : nullptr;
  if (block == nullptr || mode == nullptr || !mode->graphics) {
    SetReg16(regs.eax, VBE_FAILED);
    return;
  }
  std::memset(block, 0, 256);
  bool fits = static_cast<uint64_t>(mode->width) * mode->height <= video.Size();
  Put16(block + 0, fits ? 0x001B : 0x001A); // supported, colour, graphics, no linear buffer
  block[2] = 0x07;                          // window A exists, readable, writable
  Put16(block + 4, 64);                     // granularity in KB
  Put16(block + 6, 64);                     // window size in KB
  Put16(block + 8, 0xA000);
  Put16(block + 16, mode->width);
  Put16(block + 18, mode->width);
  Put16(block + 20, mode->height);
  block[22] = 8;
  block[23] = 16;
  block[24] = 1;
  block[25] = 8;
  block[26] = 1;
  block[27] = 4; // packed pixel
  uint64_t pages = video.Size() / (static_cast<uint64_t>(mode->width) * mode->height);
  block[29] = static_cast<uint8_t>(pages > 0 ? (pages - 1 > 255 ? 255 : pages - 1) : 0);
  block[30] = 1;
  SetReg16(regs.eax, VBE_OK);
}

void VIDEOBIOS::WindowControl(INTREGS& regs) {
  uint8_t window = RegLo(regs.ebx);
  uint8_t sub = RegHi(regs.ebx);
  if (window != 0) { // only window A exists
    SetReg16(regs.eax, VBE_FAILED);
    return;
  }
  if (sub == 1) {
    SetReg16(regs.edx, video.Bank());
    SetReg16(regs.eax, VBE_OK);
    return;
  }
  if (sub != 0 || !video.SelectBank(Reg16(regs.edx))) {
    SetReg16(regs.eax, VBE_FAILED);
    return;
  }
  ++bankSwitches;
  SetReg16(regs.eax, VBE_OK);
}

void VIDEOBIOS::ScanLineLength(INTREGS& regs) {
  if (!state.vbe || !state.mode.graphics) {
    SetReg16(regs.eax, VBE_WRONG_MODE);
    return;
  }
  uint8_t sub = RegLo(regs.ebx);
  uint32_t bytes = state.rowBytes;
  if (sub == 0 || sub == 2) { // set in pixels or in bytes: the same at 8 bits per pixel
    uint32_t wanted = Reg16(regs.ecx);
    if (wanted < static_cast<uint32_t>(state.mode.width) ||
        static_cast<uint64_t>(wanted) * state.mode.height > video.Size()) {
      SetReg16(regs.eax, VBE_FAILED);
      return;
    }
    bytes = wanted;
    state.rowBytes = bytes;
  } else if (sub == 3) {
    bytes = static_cast<uint32_t>(video.Size() / state.mode.height);
    if (bytes > 0xFFFF)
      bytes = 0xFFFF;
  } else if (sub != 1) {
    SetReg16(regs.eax, VBE_FAILED);
    return;
  }
  SetReg16(regs.ebx, bytes);
  SetReg16(regs.ecx, bytes);
  SetReg16(regs.edx, static_cast<uint32_t>(video.Size() / bytes));
  SetReg16(regs.eax, VBE_OK);
}
