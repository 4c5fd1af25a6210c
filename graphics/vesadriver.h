// VESADRIVER: 256-colour SVGA modes through the VESA BIOS Extensions. The
// modes up to 1024 pixels wide run with a logical row of 1024 bytes, so that
// a 64 KB bank holds exactly 64 rows and no row crosses a bank: row y lies in
// bank y >> 6; wider modes with rows of 2048 or 4096 bytes, for the same
// reason.
#pragma once

#include <cstdint>

#include "graphics/vgadriver.h"
#include "platform/pc/cpuregs.h"

class VESADRIVER : public VGADRIVER {
public:
  static constexpr int INFO_BLOCK_BYTES = 520;
  static constexpr int ROW_BYTES = 1024;
  // The logical row of a mode this wide: 1024 bytes, or the next power of
  // two that holds the row.
  static constexpr int RowBytesFor(int width) { return width <= 1024 ? 1024 : width <= 2048 ? 2048 : 4096; }

  VESADRIVER();
  VESADRIVER(const VESADRIVER&) = delete;
  VESADRIVER& operator=(const VESADRIVER&) = delete;
  ~VESADRIVER() override;

  // Mode, bank 0, the mode's logical rows; 0 when the BIOS refuses any of them.
  int SetUp(int* mode) override;
  void Reset() override;
  void Clear(int display, int colour) override;

  // Reads the controller information into the info block; 1 when the BIOS
  // answered and the block starts with "VESA".
  int DetectVESA();
  const uint8_t* GetInfoBlock() const { return infoBlock; }

protected:
  bool IsGraphicsMode() const override { return bitsPerPixel == 8; }
  void BeginScreenAccess() override { currentBank = -1; }
  // Selects the bank of the row when it is not the one selected.
  uint8_t* ScreenRow(int y) override;
  // The rows of row y's bank from y on.
  int RowsInWindow(int y) const override;
  int RowStride() const override { return rowSize; }

private:
  static bool CallVbe(INTREGS& regs);
  bool SelectBank(int bank);

  uint8_t* infoBlock = nullptr;
  int currentBank = -1;
};
