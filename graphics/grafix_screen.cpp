// GRAFIX screen operations: everything that reaches the display goes through
// the active driver, clipped to the screen first; without a driver these do
// nothing or report failure. The retrace waits read the VGA input status.
#include <algorithm>
#include <new>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "graphics/screenmode.h"
#include "graphics/vesadriver.h"
#include "graphics/vgadriver.h"
#include "platform/globals.h"
#include "platform/pc/pcmachine.h"

namespace {
constexpr uint16_t INPUT_STATUS = 0x3DA;
constexpr uint8_t VERTICAL_RETRACE = 0x08;

bool InRetrace() {
  return (ThePC().InPort(INPUT_STATUS) & VERTICAL_RETRACE) != 0;
}
} // namespace

void GRAFIX::DeleteDriver() {
  delete driver;
  driver = nullptr;
}

int GRAFIX::SetDisplay(int* mode) {
  if (mode == nullptr)
    return 0;
  // The old driver goes before the mode is looked up, so an index outside the table leaves no
  // driver and the drawing calls below do nothing. Only a null mode returns with the old driver
  // still in place.
  DeleteDriver();
  const SCREENMODE* entry = FindScreenMode(*mode);
  if (entry == nullptr) { // no table row to read
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (entry->vesa)
    driver = new (std::nothrow) VESADRIVER;
  else
    driver = new (std::nothrow) VGADRIVER;
  if (driver == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  return driver->SetUp(mode);
}

void GRAFIX::ResetDisplay() {
  if (driver != nullptr)
    driver->Reset();
}

void GRAFIX::ClearDisplay(int display, int colour) {
  if (driver != nullptr)
    driver->Clear(display, colour);
}

void GRAFIX::SetScaleFactor(int xNum, int xDen, int yNum, int yDen) {
  // Negative terms become 1, but a zero is kept as it is; DisplayImage asks ScaleIsZero before it
  // divides by the denominators.
  xScaleNum = xNum < 0 ? 1 : xNum;
  xScaleDen = xDen < 0 ? 1 : xDen;
  yScaleNum = yNum < 0 ? 1 : yNum;
  yScaleDen = yDen < 0 ? 1 : yDen;
  if (driver != nullptr)
    driver->SetScaleFactor(xScaleNum, xScaleDen, yScaleNum, yScaleDen);
}

int GRAFIX::GetWidth(int display) {
  return driver != nullptr ? driver->GetWidth(display) : 0;
}

int GRAFIX::GetHeight(int display) {
  return driver != nullptr ? driver->GetHeight(display) : 0;
}

void GRAFIX::SetPalette(int display, RGBPALETTE* palette) {
  if (driver != nullptr)
    driver->SetPalette(display, palette);
}

void GRAFIX::GetPalette(int display, RGBPALETTE* palette) {
  if (driver != nullptr)
    driver->GetPalette(display, palette);
}

void GRAFIX::WaitForRetrace(int count) {
  // The loop runs count + 1 times: a count of 0 waits for one retrace start, 2 waits for three,
  // and a negative count returns at once.
  for (int i = 0; i <= count; ++i) {
    // A start is the moment the bit goes from clear to set.
    while (InRetrace()) {
    }
    // A retrace already running has been waited out above, so this loop ends at the beginning of a
    // fresh one and the caller does not get just the tail of the old.
    while (!InRetrace()) {
    }
  }
}

void GRAFIX::WaitForRetrace() {
  WaitForRetrace(0);
}

void GRAFIX::WaitForRetraceEnd() {
  while (InRetrace()) {
  }
}

void GRAFIX::DisplayImage(int display, IMAGE* image, int sx, int sy, int w, int h, int dx, int dy) {
  if (driver == nullptr || image == nullptr || w == 0 || h == 0 || ScaleIsZero())
    return;
  const RECTANGLE whole{0, 0, image->GetWidth() - 1, image->GetHeight() - 1};
  if (!ClipRect(whole, sx, sy, w, h))
    return;
  // The product is formed in 64 bits because scale and width together can exceed an int. A scale
  // of 3/2 on 101 pixels gives 303 / 2 = 151, the half pixel dropped.
  const int64_t wideW = static_cast<int64_t>(xScaleNum) * w / xScaleDen;
  const int64_t wideH = static_cast<int64_t>(yScaleNum) * h / yScaleDen;
  int dw = static_cast<int>(std::min<int64_t>(wideW, INT32_MAX));
  int dh = static_cast<int>(std::min<int64_t>(wideH, INT32_MAX));
  const RECTANGLE screen{0, 0, GetWidth(display) - 1, GetHeight(display) - 1};
  if (!ClipDest(screen, sx, sy, dw, dh, dx, dy))
    return;
  // w and h are the clipped source size, dw and dh the clipped screen size.
  driver->DisplayImage(image, sx, sy, w, h, display, dx, dy, dw, dh);
}

void GRAFIX::DrawPixel(int display, int x, int y) {
  if (driver != nullptr)
    driver->DrawPixel(display, x, y, penColor);
}

void GRAFIX::DrawLine(int display, int x1, int y1, int x2, int y2) {
  if (driver == nullptr)
    return;
  const RECTANGLE screen{0, 0, GetWidth(display) - 1, GetHeight(display) - 1};
  if (!ClipLine(screen, x1, y1, x2, y2))
    return;
  // Both ends are swapped together, so the line stays the same but the driver receives y1 <= y2:
  // (5, 9) to (2, 3) becomes (2, 3) to (5, 9).
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  driver->DrawLine(display, x1, y1, x2, y2, penColor);
}

void GRAFIX::DrawRect(int display, int x1, int y1, int x2, int y2) {
  if (driver == nullptr)
    return;
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int x = x1, y = y1;
  // Both edges count, so x from 10 to 19 is a width of 10; the driver call below turns it back
  // with 10 + 10 - 1 = 19.
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const RECTANGLE screen{0, 0, GetWidth(display) - 1, GetHeight(display) - 1};
  if (!ClipRect(screen, x, y, w, h))
    return;
  driver->DrawRect(display, x, y, x + w - 1, y + h - 1, penColor);
}

void GRAFIX::FillRect(int display, int x1, int y1, int x2, int y2) {
  if (driver == nullptr)
    return;
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int x = x1, y = y1;
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const RECTANGLE screen{0, 0, GetWidth(display) - 1, GetHeight(display) - 1};
  if (!ClipRect(screen, x, y, w, h))
    return;
  driver->FillRect(display, x, y, x + w - 1, y + h - 1, fillColor);
}

void GRAFIX::DrawEllipse(int display, int cx, int cy, int rx, int ry) {
  if (driver != nullptr)
    driver->DrawEllipse(display, cx, cy, rx, ry, penColor);
}

void GRAFIX::FillEllipse(int display, int cx, int cy, int rx, int ry) {
  if (driver != nullptr)
    driver->FillEllipse(display, cx, cy, rx, ry, fillColor);
}

void GRAFIX::DrawText(int display, int x, int y, const char* text) {
  if (driver != nullptr)
    driver->DrawText(display, x, y, text);
}

void GRAFIX::ClearPalette(int display, int red, int green, int blue) {
  if (driver == nullptr)
    return;
  RGBPALETTE* flat = new (std::nothrow) RGBPALETTE;
  if (flat == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return;
  }
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    flat->SetEntry(
        i, RGBCOLOR{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)});
  SetPalette(display, flat);
  // The palette is gone after this line, so SetPalette has to take what it needs before it returns
  // and may not keep the pointer.
  delete flat;
}

void GRAFIX::FadePalette(int display, RGBPALETTE* palette, int direction, int steps) {
  if (driver == nullptr || palette == nullptr || steps <= 0)
    return;
  uint8_t saved[PALETTE_BYTES];
  // This points into the caller's palette, which each step overwrites; scaling from the saved copy
  // keeps the truncation of one step out of the next.
  uint8_t* entry = palette->GetEntry();
  std::copy(entry, entry + PALETTE_BYTES, saved);
  const double f = 1.0 / steps;
  auto step = [&](int k) {
    for (int i = 0; i < PALETTE_BYTES; ++i)
      entry[i] = static_cast<uint8_t>(static_cast<int>(saved[i] * k * f));
    // Waiting here holds the fade to one step per retrace, so the number of steps sets how long it
    // lasts.
    WaitForRetrace();
    SetPalette(display, palette);
  };
  // With 4 steps a component of 200 goes through 0, 50, 100, 150 when direction is 1, and through
  // 150, 100, 50, 0 otherwise.
  if (direction == 1) {
    for (int k = 0; k < steps; ++k)
      step(k);
  } else {
    for (int k = steps - 1; k >= 0; --k)
      step(k);
  }
  // The caller's palette gets its full values back, but they are not sent to the display, which
  // keeps the levels of the last step.
  std::copy(saved, saved + PALETTE_BYTES, entry);
}
