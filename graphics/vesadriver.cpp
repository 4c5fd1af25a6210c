// The VESA driver: VBE mode set, bank switching and the controller probe.
// Operations select the bank of their first row, then the next bank each
// time a step down a row leaves the 64 KB window.
#include "graphics/vesadriver.h"

#include <cstring>
#include <new>

#include "graphics/screenmode.h"
#include "platform/globals.h"
#include "platform/pc/pcmachine.h"

namespace {
constexpr uint32_t BANK_BYTES = 0x10000;
}

VESADRIVER::VESADRIVER() : infoBlock(new (std::nothrow) uint8_t[INFO_BLOCK_BYTES]()) {}

VESADRIVER::~VESADRIVER() {
  delete[] infoBlock;
}

bool VESADRIVER::CallVbe(INTREGS& regs) {
  ThePC().Int386(0x10, &regs, &regs);
  // VBE reports in AX: AL is 4Fh when the function is supported, AH is 0 when it succeeded.
  return RegLo(regs.eax) == 0x4F && RegHi(regs.eax) == 0;
}

bool VESADRIVER::SelectBank(int bank) {
  INTREGS r;
  SetReg16(r.eax, 0x4F05);
  SetReg16(r.ebx, 0); // window A, set position
  SetReg16(r.edx, static_cast<uint32_t>(bank));
  if (!CallVbe(r))
    return false;
  // Recorded only on success, so after a refused switch the next ScreenRow for that bank tries
  // again.
  currentBank = bank;
  return true;
}

uint8_t* VESADRIVER::ScreenRow(int y) {
  // With rows of 1024 bytes, row 100 starts at 102400: bank 1, and 36864 bytes into the window.
  uint32_t offset = static_cast<uint32_t>(y) * static_cast<uint32_t>(rowSize);
  int bank = static_cast<int>(offset / BANK_BYTES);
  if (bank != currentBank)
    SelectBank(bank);
  return Window() + (offset & (BANK_BYTES - 1));
}

int VESADRIVER::RowsInWindow(int y) const {
  if (rowSize <= 0)
    return 1;
  const uint32_t offset = static_cast<uint32_t>(y) * static_cast<uint32_t>(rowSize);
  // For row 100 in 1024-byte rows, 65536 - 36864 = 28672 bytes remain, which is 28 rows: 100 to
  // 127.
  return static_cast<int>((BANK_BYTES - (offset & (BANK_BYTES - 1))) / static_cast<uint32_t>(rowSize));
}

int VESADRIVER::SetUp(int* mode) {
  if (mode == nullptr)
    return 0;
  const SCREENMODE* entry = FindScreenMode(*mode);
  if (entry == nullptr)
    return 0;
  INTREGS r;
  SetReg16(r.eax, 0x4F02);
  SetReg16(r.ebx, entry->modeNumber);
  if (!CallVbe(r) || !SelectBank(0))
    return 0;
  // The BIOS call wrote its results back into r, so it is emptied before the next request.
  r = INTREGS();
  SetReg16(r.eax, 0x4F06);
  SetRegLo(r.ebx, 0); // set the length in pixels
  SetReg16(r.ecx, static_cast<uint32_t>(RowBytesFor(entry->width)));
  if (!CallVbe(r))
    return 0;
  // The fields change only after the BIOS has accepted all the requests. Clear comes last because
  // it relies on the depth, size and row length set here.
  modeIndex = *mode;
  width = entry->width;
  height = entry->height;
  bitsPerPixel = entry->bitsPerPixel;
  rowSize = RowBytesFor(entry->width);
  Clear(1, 0);
  return 1;
}

void VESADRIVER::Reset() {
  INTREGS r;
  SetReg16(r.eax, 0x0003);
  ThePC().Int386(0x10, &r, &r);
  // Index 0 is in the table, so the result needs no null check. Its depth of 4 makes Clear return
  // early and IsGraphicsMode false.
  const SCREENMODE* text = FindScreenMode(0);
  modeIndex = 0;
  width = text->width;
  height = text->height;
  bitsPerPixel = text->bitsPerPixel;
}

void VESADRIVER::Clear(int, int colour) {
  if (bitsPerPixel != 8)
    return;
  // Forgetting the current bank forces the first ScreenRow to select one, even if the bank was
  // changed elsewhere in the meantime.
  BeginScreenAccess();
  for (int y = 0; y < height; ++y)
    std::memset(ScreenRow(y), colour & 0xFF, static_cast<size_t>(width));
}

int VESADRIVER::DetectVESA() {
  if (infoBlock == nullptr)
    return 0;
  uint16_t selector = 0, segment = 0;
  // The BIOS fills a block in DOS memory, which it addresses by the segment, while this code reads
  // the same block back through the selector.
  if (!dpmiTool.AllocateDOSMemory(32, &selector, &segment))
    return 0;
  INTREGS in;
  SetReg16(in.eax, 0x4F00);
  in.edi = 0;
  SEGREGS segs;
  segs.es = segment;
  segs.ds = segment;
  INTREGS out;
  dpmiTool.Int86x(0x10, &in, &out, &segs);
  bool copied = ThePC().FarRead(selector, 0, infoBlock, 512);
  // Freed before the answer is judged, so the block is released whether or not the probe succeeds.
  dpmiTool.FreeDOSMemory(selector);
  bool answered = RegLo(out.eax) == 0x4F && RegHi(out.eax) == 0;
  return answered && copied && std::memcmp(infoBlock, "VESA", 4) == 0 ? 1 : 0;
}
