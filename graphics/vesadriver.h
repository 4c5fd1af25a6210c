// VESADRIVER: 256-colour SVGA modes through the VESA BIOS Extensions. Every
// mode runs with a logical row of 1024 bytes, so that a 64 KB bank holds
// exactly 64 rows and no row crosses a bank: row y lies in bank y >> 6.
#pragma once

#include <cstdint>

#include "graphics/vgadriver.h"
#include "platform/pc/cpuregs.h"

class VESADRIVER : public VGADRIVER {
public:
  static constexpr int INFO_BLOCK_BYTES = 520;
  static constexpr int ROW_BYTES = 1024;

  VESADRIVER();
  VESADRIVER(const VESADRIVER&) = delete;
  VESADRIVER& operator=(const VESADRIVER&) = delete;
  ~VESADRIVER() override;

  // Mode, bank 0, 1024-byte rows; 0 when the BIOS refuses any of them.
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

private:
  static bool CallVbe(INTREGS& regs);
  bool SelectBank(int bank);

  uint8_t* infoBlock = nullptr;
  int currentBank = -1;
};
