// The VGA driver: BIOS mode set, DAC loads, copies and primitives on the
// 320 x 200 screen.
#include "graphics/vgadriver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/ellipsewalk.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "graphics/screenmode.h"
#include "platform/pc/pcmachine.h"

namespace {
// Sets the BIOS mode, loads and reads the DAC, and draws 8-bit images and shapes into display
// memory. SetUp has to accept a mode first, because the width and height it stores are the clip
// limits for drawing. Pixels, lines, spans and image copies clip their coordinates, call
// BeginScreenAccess and then write through the pointer ScreenRow gives for a row; ellipses and
// rectangle outlines are built from those primitives. A row pointer is used up before the next
// ScreenRow call, since an override may move the window.
constexpr uint32_t WINDOW_ADDRESS = 0xA0000;
constexpr uint32_t WINDOW_BYTES = 0x10000;
constexpr int VGA_STRIDE = 320;

// Narrows 64-bit ellipse coordinates without wrapping: a value past the int range becomes
// INT32_MIN or INT32_MAX, which is still off the screen, so the clipping in DrawPixel and
// DrawHorizLine treats it correctly.
int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

uint8_t* VGADRIVER::Window() {
  return ThePC().Linear(WINDOW_ADDRESS, WINDOW_BYTES);
}

uint8_t* VGADRIVER::ScreenRow(int y) {
  return Window() + static_cast<size_t>(y) * VGA_STRIDE;
}

int VGADRIVER::RowStride() const {
  return VGA_STRIDE;
}

int VGADRIVER::SetUp(int* mode) {
  if (mode == nullptr)
    return 0;
  const SCREENMODE* entry = FindScreenMode(*mode);
  if (entry == nullptr || entry->vesa)
    return 0;
  // Nothing is stored until the entry has been accepted, so a refused mode leaves the current mode
  // and its size as they were.
  modeIndex = *mode;
  INTREGS r;
  SetReg16(r.eax, entry->modeNumber & 0xFF); // AH = 0: set mode
  ThePC().Int386(0x10, &r, &r);
  width = entry->width;
  height = entry->height;
  bitsPerPixel = entry->bitsPerPixel;
  rowSize = entry->width;
  return 1;
}

void VGADRIVER::Reset() {
  int text = 0;
  // The qualified call bypasses virtual dispatch, so text mode is set by this SetUp even when a
  // derived driver overrides it.
  VGADRIVER::SetUp(&text);
}

void VGADRIVER::Clear(int, int colour) {
  if (modeIndex != 1)
    return;
  // One fill is enough because 320 x 200 is 64000 bytes, which fits in the 65536-byte window.
  std::memset(Window(), colour & 0xFF, static_cast<size_t>(width) * height);
}

int VGADRIVER::GetWidth(int) {
  return width;
}

int VGADRIVER::GetHeight(int) {
  return height;
}

void VGADRIVER::SetPalette(int, RGBPALETTE* palette) {
  if (palette == nullptr)
    return;
  PCMACHINE& pc = ThePC();
  const uint8_t* entry = palette->GetEntry();
  pc.OutPort(dacMaskPort, 0xFF);
  // Writing the start index once is enough: the DAC moves to the next colour by itself after three
  // data bytes, so the loop must send red, green and blue in order from colour 0.
  pc.OutPort(dacWritePort, 0);
  // Palette components are 0..255, the DAC's 0..63.
  for (int i = 0; i < PALETTE_BYTES; ++i)
    pc.OutPort(dacDataPort, static_cast<uint8_t>(entry[i] >> 2));
}

void VGADRIVER::GetPalette(int, RGBPALETTE* palette) {
  if (palette == nullptr)
    return;
  PCMACHINE& pc = ThePC();
  uint8_t* entry = palette->GetEntry();
  pc.OutPort(dacMaskPort, 0xFF);
  pc.OutPort(dacReadPort, 0);
  // The shift leaves the low two bits zero, so a palette does not survive a round trip exactly:
  // 255 is loaded as 63 and read back as 252.
  for (int i = 0; i < PALETTE_BYTES; ++i)
    entry[i] = static_cast<uint8_t>(pc.InPort(dacDataPort) << 2);
}

void VGADRIVER::DisplayImage(IMAGE* image, int sx, int sy, int sw, int sh, int, int dx, int dy, int dw,
                             int dh) {
  if (image != nullptr && image->IsCreated() && image->GetFormat() == IMAGE_FORMAT_8BIT && IsGraphicsMode()) {
    BeginScreenAccess();
    // Equal numerator and denominator on both axes means 1:1, where sw and sh bound the block;
    // otherwise dw and dh do. A zero or negative term in an unequal ratio copies nothing, which
    // also keeps CopyScaled from dividing by zero.
    if (xScaleNum == xScaleDen && yScaleNum == yScaleDen)
      CopyUnscaled(image, sx, sy, sw, sh, dx, dy);
    else if (xScaleNum > 0 && xScaleDen > 0 && yScaleNum > 0 && yScaleDen > 0)
      CopyScaled(image, sx, sy, dx, dy, dw, dh);
  }
  // The frame loop's one call per frame: the monitor shows what is there now.
  ThePC().FrameShown();
}

void VGADRIVER::CopyUnscaled(IMAGE* image, int sx, int sy, int sw, int sh, int dx, int dy) {
  // Keep the block inside both the image and the screen.
  int64_t left = std::max<int64_t>({0, -static_cast<int64_t>(sx), -static_cast<int64_t>(dx)});
  int64_t top = std::max<int64_t>({0, -static_cast<int64_t>(sy), -static_cast<int64_t>(dy)});
  // The limits are offsets within the block, not screen positions, so one pair serves both source
  // and destination. With sx = 0, dx = -5 and sw = 20, left is 5 and right 20: source columns 5 to
  // 19 land on screen columns 0 to 14.
  int64_t right =
      std::min<int64_t>({sw, static_cast<int64_t>(image->GetWidth()) - sx, static_cast<int64_t>(width) - dx});
  int64_t bottom = std::min<int64_t>(
      {sh, static_cast<int64_t>(image->GetHeight()) - sy, static_cast<int64_t>(height) - dy});
  if (right <= left || bottom <= top)
    return;
  size_t count = static_cast<size_t>(right - left);
  const uint8_t* from = image->SetOffset(static_cast<int>(sx + left), static_cast<int>(sy + top));
  int rowInc = image->GetRowInc();
  if (count == static_cast<size_t>(RowStride()) && rowInc == RowStride()) {
    // Whole rows on both sides: the rows of each window in one block, not
    // one call a row.
    for (int64_t i = top; i < bottom;) {
      // ScreenRow has to come before RowsInWindow, whose answer describes the window as ScreenRow
      // left it. No column offset is added, as a block as wide as the stride starts at column 0.
      uint8_t* to = ScreenRow(static_cast<int>(dy + i));
      // The lower bound of 1 keeps the loop advancing whatever an override returns.
      const int64_t rows = std::min<int64_t>(bottom - i, std::max(1, RowsInWindow(static_cast<int>(dy + i))));
      std::memcpy(to, from, count * static_cast<size_t>(rows));
      from += static_cast<ptrdiff_t>(rowInc) * rows;
      i += rows;
    }
    return;
  }
  for (int64_t i = top; i < bottom; ++i) {
    std::memcpy(ScreenRow(static_cast<int>(dy + i)) + dx + left, from, count);
    from += rowInc;
  }
}

void VGADRIVER::CopyScaled(IMAGE* image, int sx, int sy, int dx, int dy, int dw, int dh) {
  // The source step per screen column in 16.16 fixed point. At 2:1 it is 32768, so k = 0 and 1
  // read source column 0, and k = 2 and 3 read column 1.
  int64_t step = (static_cast<int64_t>(xScaleDen) << 16) / xScaleNum;
  int64_t firstK = std::max<int64_t>(0, -static_cast<int64_t>(dx));
  int64_t endK = std::min<int64_t>(dw, static_cast<int64_t>(width) - dx);
  int64_t firstI = std::max<int64_t>(0, -static_cast<int64_t>(dy));
  int64_t endI = std::min<int64_t>(dh, static_cast<int64_t>(height) - dy);
  if (endK <= firstK || endI <= firstI)
    return;
  // A clipped enlargement can reach past the source's last column or row;
  // such reads repeat that column or row, as the image copies do.
  int lastColumn = image->GetWidth() - 1;
  int lastRow = image->GetHeight() - 1;
  // Clamping the start column here means the inner loop needs just one upper limit, maxColumn,
  // counted from column0.
  int column0 = std::clamp(sx, 0, lastColumn);
  int64_t maxColumn = lastColumn - column0;
  for (int64_t i = firstI; i < endI; ++i) {
    // Rows are divided out afresh from i, so no rounding error builds up down the image.
    int64_t row = std::clamp<int64_t>(sy + i * yScaleDen / yScaleNum, 0, lastRow);
    const uint8_t* from = image->SetOffset(column0, static_cast<int>(row));
    uint8_t* to = ScreenRow(static_cast<int>(dy + i)) + dx;
    for (int64_t k = firstK; k < endK; ++k)
      to[k] = from[std::min((k * step) >> 16, maxColumn)];
  }
}

void VGADRIVER::DrawPixel(int, int x, int y, int colour) {
  if (x < 0 || x >= width || y < 0 || y >= height)
    return;
  BeginScreenAccess();
  ScreenRow(y)[x] = static_cast<uint8_t>(colour);
}

void VGADRIVER::DrawLine(int, int x1, int y1, int x2, int y2, int colour) {
  if (y2 < y1) { // the caller orders the endpoints; an unordered pair would run away
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  BeginScreenAccess();
  const uint8_t c = static_cast<uint8_t>(colour);
  const int step = x2 < x1 ? -1 : 1;
  const uint64_t dx = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(x2) - x1));
  const uint64_t dy = static_cast<uint64_t>(static_cast<int64_t>(y2) - y1);
  // The longer axis sets the number of pixels, both endpoints included. The differences are taken
  // in 64 bits, so endpoints at opposite ends of the int range do not overflow.
  const uint64_t count = std::max(dx, dy) + 1;
  int64_t y = y1;
  int64_t x = x1;
  // A null row marks a y off the screen: plot skips it while the walk goes on, so a line entering
  // from outside keeps its exact slope.
  uint8_t* row = (y >= 0 && y < height) ? ScreenRow(static_cast<int>(y)) : nullptr;
  auto plot = [&] {
    if (row != nullptr && x >= 0 && x < width)
      row[x] = c;
  };
  auto nextRow = [&] {
    ++y;
    row = (y >= 0 && y < height) ? ScreenRow(static_cast<int>(y)) : nullptr;
  };
  if (dy == 0) {
    int64_t from = std::max<int64_t>(std::min(x1, x2), 0);
    int64_t to = std::min<int64_t>(std::max(x1, x2), static_cast<int64_t>(width) - 1);
    if (row != nullptr && to >= from)
      std::memset(row + from, c, static_cast<size_t>(to - from + 1));
    return;
  }
  uint64_t e = 0;
  // Mostly horizontal: x moves at each pixel, and y moves when the accumulated dy reaches dx. From
  // (0,0) to (3,1), e goes 1, 2, 3, so the row changes after the third pixel and the last one is
  // (3,1).
  if (dx > dy) {
    for (uint64_t n = 0; n < count; ++n) {
      plot();
      e += dy;
      if (e >= dx) {
        // No row is fetched after the last pixel, so ScreenRow is not called for a row the line
        // never draws on.
        if (n + 1 < count)
          nextRow();
        e -= dx;
      }
      x += step;
    }
  } else {
    for (uint64_t n = 0; n < count; ++n) {
      plot();
      e += dx;
      if (e >= dy) {
        x += step;
        e -= dy;
      }
      if (n + 1 < count)
        nextRow();
    }
  }
}

void VGADRIVER::DrawRect(int display, int x1, int y1, int x2, int y2, int colour) {
  // Both corners are inclusive and the four corner pixels are drawn twice, which does no harm as
  // the colour is the same.
  DrawLine(display, x1, y2, x2, y2, colour);
  DrawLine(display, x1, y1, x2, y1, colour);
  DrawLine(display, x1, y1, x1, y2, colour);
  DrawLine(display, x2, y1, x2, y2, colour);
}

void VGADRIVER::FillRect(int, int x1, int y1, int x2, int y2, int colour) {
  int left = std::max(x1, 0);
  int right = std::min(x2, width - 1);
  int top = std::max(y1, 0);
  int bottom = std::min(y2, height - 1);
  // Reversed corners draw nothing, unlike in DrawLine, which swaps its endpoints. The edges are
  // inclusive: x1 = -10 and x2 = 5 fill columns 0 to 5, six bytes.
  if (right < left || bottom < top)
    return;
  BeginScreenAccess();
  for (int y = top; y <= bottom; ++y)
    std::memset(ScreenRow(y) + left, colour & 0xFF, static_cast<size_t>(right - left + 1));
}

void VGADRIVER::DrawHorizLine(int, int x1, int x2, int y, int colour) {
  if (x2 < x1)
    std::swap(x1, x2);
  if (x1 < 0)
    x1 = 0;
  else if (x1 >= width)
    return;
  if (x2 < 0)
    return;
  if (x2 >= width)
    x2 = width - 1;
  // A row above the screen is moved to row 0, while one below it is dropped. Callers that want
  // both dropped must test y themselves, as FillEllipse does.
  if (y < 0)
    y = 0;
  else if (y >= height)
    return;
  // Needed for a negative y when no mode is set: it has just become 0 and passed the other test
  // although there are no rows.
  if (height <= 0)
    return;
  BeginScreenAccess();
  std::memset(ScreenRow(y) + x1, colour & 0xFF, static_cast<size_t>(x2 - x1 + 1));
}

void VGADRIVER::DrawEllipse(int display, int cx, int cy, int rx, int ry, int colour) {
  WalkEllipse(rx, ry, [&](int64_t x, int64_t y) {
    const int64_t px = static_cast<int64_t>(cx) + x;
    const int64_t py = static_cast<int64_t>(cy) - y;
    // Mirrors the point about the centre: with cx = 100 and x = 30, px is 130 and mx is 70.
    const int64_t mx = 2 * static_cast<int64_t>(cx) - px;
    const int64_t my = 2 * static_cast<int64_t>(cy) - py;
    DrawPixel(display, ClampToInt(px), ClampToInt(py), colour);
    DrawPixel(display, ClampToInt(px), ClampToInt(my), colour);
    DrawPixel(display, ClampToInt(mx), ClampToInt(py), colour);
    DrawPixel(display, ClampToInt(mx), ClampToInt(my), colour);
  });
}

void VGADRIVER::FillEllipse(int display, int cx, int cy, int rx, int ry, int colour) {
  WalkEllipse(rx, ry, [&](int64_t x, int64_t y) {
    const int64_t px = static_cast<int64_t>(cx) + x;
    const int64_t py = static_cast<int64_t>(cy) - y;
    const int64_t mx = 2 * static_cast<int64_t>(cx) - px;
    const int64_t my = 2 * static_cast<int64_t>(cy) - py;
    // Rows beyond the screen would be pulled to row 0 by the span rule.
    if (py >= 0 && py < height)
      DrawHorizLine(display, ClampToInt(mx), ClampToInt(px), static_cast<int>(py), colour);
    if (my >= 0 && my < height)
      DrawHorizLine(display, ClampToInt(mx), ClampToInt(px), static_cast<int>(my), colour);
  });
}
