// VGADRIVER: the standard VGA: text mode 03h and the 320 x 200 256-colour
// mode 13h, whose screen is the graphics window at A0000h, one byte a pixel.
// The screen operations reach display memory row by row through ScreenRow,
// which the banked VESA driver overrides.
#pragma once

#include <cstdint>

#include "graphics/displaydriver.h"

class VGADRIVER : public DISPLAYDRIVER {
public:
  VGADRIVER() = default;
  ~VGADRIVER() override = default;

  // Only the modes this driver handles (the text mode and 320 x 200); 0 for
  // a null pointer, an index outside the mode table or a VESA mode.
  int SetUp(int* mode) override;
  void Reset() override;
  void Clear(int display, int colour) override;
  int GetWidth(int display) override;
  int GetHeight(int display) override;
  // Tells the machine afterwards that a frame has been shown.
  void DisplayImage(IMAGE* image, int sx, int sy, int sw, int sh, int display, int dx, int dy, int dw,
                    int dh) override;
  void SetPalette(int display, RGBPALETTE* palette) override;
  void GetPalette(int display, RGBPALETTE* palette) override;
  // The graphics system clips before calling; pixels off the screen are
  // skipped here as well, so no call writes outside display memory.
  void DrawLine(int display, int x1, int y1, int x2, int y2, int colour) override;
  void DrawRect(int display, int x1, int y1, int x2, int y2, int colour) override;
  void FillRect(int display, int x1, int y1, int x2, int y2, int colour) override;
  void DrawPixel(int display, int x, int y, int colour) override;
  void DrawEllipse(int display, int cx, int cy, int rx, int ry, int colour) override;
  void FillEllipse(int display, int cx, int cy, int rx, int ry, int colour) override;
  virtual void DrawHorizLine(int display, int x1, int x2, int y, int colour);

  int GetModeIndex() const { return modeIndex; }
  int GetRowSize() const { return rowSize; }
  int GetBitsPerPixel() const { return bitsPerPixel; }

protected:
  // True when DisplayImage and Clear work in the current mode.
  virtual bool IsGraphicsMode() const { return modeIndex == 1; }
  // Called before an operation touches display memory.
  virtual void BeginScreenAccess() {}
  // Address of the first pixel of screen row y (0 <= y < height).
  virtual uint8_t* ScreenRow(int y);
  // How many rows from row y on lie one after another, RowStride() bytes
  // apart, in the window as ScreenRow(y) left it: one block copy may cover them.
  virtual int RowsInWindow(int y) const { return height - y; }
  virtual int RowStride() const;
  // The linear address A0000h.
  static uint8_t* Window();

  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int rowSize = 0;
  const uint16_t graphicsIndexPort = 0x3CE;
  const uint16_t graphicsDataPort = 0x3CF;
  const uint16_t dacMaskPort = 0x3C6;
  const uint16_t dacReadPort = 0x3C7;
  const uint16_t dacWritePort = 0x3C8;
  const uint16_t dacDataPort = 0x3C9;
  int modeIndex = 0;

private:
  void CopyUnscaled(IMAGE* image, int sx, int sy, int sw, int sh, int dx, int dy);
  void CopyScaled(IMAGE* image, int sx, int sy, int dx, int dy, int dw, int dh);
};
