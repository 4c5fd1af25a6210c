// DISPLAYDRIVER: what the graphics system asks of a screen: set a mode,
// report its size, show images (optionally scaled), load and read the
// palette, draw simple shapes. The display argument names a screen on
// windowed platforms; these drivers ignore it.
#pragma once

#include "platform/driver.h"

class IMAGE;
class RGBPALETTE;

class DISPLAYDRIVER : public DRIVER {
public:
  DISPLAYDRIVER() = default;
  ~DISPLAYDRIVER() override = default;

  // mode points at a screen mode index; non-zero when the mode is set.
  virtual int SetUp(int* mode) = 0;
  // Back to the text mode.
  virtual void Reset() = 0;
  virtual void Clear(int display, int colour) {
    (void)display;
    (void)colour;
  }
  virtual int GetWidth(int display) = 0;
  virtual int GetHeight(int display) = 0;
  // The source block (sx, sy, sw x sh) of the image at (dx, dy); dw x dh is
  // what it covers on the screen after scaling.
  virtual void DisplayImage(IMAGE* image, int sx, int sy, int sw, int sh, int display, int dx, int dy, int dw,
                            int dh) = 0;
  virtual void SetPalette(int display, RGBPALETTE* palette) = 0;
  virtual void GetPalette(int display, RGBPALETTE* palette) = 0;
  virtual void DrawLine(int display, int x1, int y1, int x2, int y2, int colour) = 0;
  virtual void DrawRect(int display, int x1, int y1, int x2, int y2, int colour) = 0;
  virtual void FillRect(int display, int x1, int y1, int x2, int y2, int colour) = 0;
  virtual void DrawPixel(int display, int x, int y, int colour) = 0;
  virtual void DrawEllipse(int display, int cx, int cy, int rx, int ry, int colour) = 0;
  virtual void FillEllipse(int display, int cx, int cy, int rx, int ry, int colour) = 0;
  // Draws nothing; no driver here draws text.
  virtual void DrawText(int display, int x, int y, const char* text) {
    (void)display;
    (void)x;
    (void)y;
    (void)text;
  }

  // Stored as given: horizontal xNum / xDen, vertical yNum / yDen.
  void SetScaleFactor(int xNum, int xDen, int yNum, int yDen) {
    xScaleNum = xNum;
    xScaleDen = xDen;
    yScaleNum = yNum;
    yScaleDen = yDen;
  }

  int xScaleNum = 1;
  int yScaleNum = 1;
  int xScaleDen = 1;
  int yScaleDen = 1;
};
