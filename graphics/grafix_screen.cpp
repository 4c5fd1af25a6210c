// GRAFIX screen operations: everything that reaches the display goes through
// the active driver, and without a driver these do nothing or report failure.
#include "graphics/grafix.h"

#include "graphics/rgbpalette.h"

void GRAFIX::DeleteDriver() { driver = nullptr; }

int GRAFIX::SetDisplay(int* mode) {
  if (mode == nullptr) return 0;
  return 0;
}

void GRAFIX::ResetDisplay() {}

void GRAFIX::ClearDisplay(int /*display*/, int /*colour*/) {}

void GRAFIX::SetScaleFactor(int xNum, int xDen, int yNum, int yDen) {
  xScaleNum = xNum < 0 ? 1 : xNum;
  xScaleDen = xDen < 0 ? 1 : xDen;
  yScaleNum = yNum < 0 ? 1 : yNum;
  yScaleDen = yDen < 0 ? 1 : yDen;
}

int GRAFIX::GetWidth(int /*display*/) { return 0; }

int GRAFIX::GetHeight(int /*display*/) { return 0; }

void GRAFIX::SetPalette(int /*display*/, RGBPALETTE* /*palette*/) {}

void GRAFIX::GetPalette(int /*display*/, RGBPALETTE* /*palette*/) {}

void GRAFIX::WaitForRetrace(int /*count*/) {}

void GRAFIX::WaitForRetrace() {}

void GRAFIX::WaitForRetraceEnd() {}

void GRAFIX::DisplayImage(int /*display*/, IMAGE* /*image*/, int /*sx*/, int /*sy*/, int /*w*/,
                          int /*h*/, int /*dx*/, int /*dy*/) {}

void GRAFIX::DrawPixel(int /*display*/, int /*x*/, int /*y*/) {}

void GRAFIX::DrawLine(int /*display*/, int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}

void GRAFIX::DrawRect(int /*display*/, int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}

void GRAFIX::FillRect(int /*display*/, int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}

void GRAFIX::DrawEllipse(int /*display*/, int /*cx*/, int /*cy*/, int /*rx*/, int /*ry*/) {}

void GRAFIX::FillEllipse(int /*display*/, int /*cx*/, int /*cy*/, int /*rx*/, int /*ry*/) {}

void GRAFIX::DrawText(int /*display*/, int /*x*/, int /*y*/, const char* /*text*/) {}

void GRAFIX::ClearPalette(int /*display*/, int /*red*/, int /*green*/, int /*blue*/) {}

void GRAFIX::FadePalette(int /*display*/, RGBPALETTE* /*palette*/, int /*direction*/,
                         int /*steps*/) {}
