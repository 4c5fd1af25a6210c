// IMAGE: creation, row addressing, clearing and the viewport rule.
#include "graphics/image.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/globals.h"
#include "platform/pc/pcmachine.h"

IMAGE::IMAGE() {
  SetViewPort(0, 0, -1, -1);
}

IMAGE::IMAGE(int direction) : direction(direction) {
  SetViewPort(0, 0, -1, -1);
}

IMAGE::~IMAGE() {
  // Virtual calls do not reach a derived class during destruction, so a subclass with resources of
  // its own must free them in its own destructor.
  IMAGE::Destroy();
}

int IMAGE::Create(int newFormat, int newWidth, int newHeight) {
  int bits = 0;
  switch (newFormat) {
  case IMAGE_FORMAT_8BIT:
    bits = 8;
    break;
  case IMAGE_FORMAT_16BIT:
    bits = 16;
    break;
  case IMAGE_FORMAT_24BIT:
    bits = 24;
    break;
  default:
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (newWidth <= 0 || newHeight <= 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  // This has to follow the argument checks: from here on the old pixels are gone, even if the size
  // test or the allocation below fails.
  Destroy();
  int pixelBytes = bits / 8;
  // A size beyond the int offsets of row addressing cannot be had.
  int64_t rowBytes = static_cast<int64_t>(newWidth) * pixelBytes;
  int64_t size = rowBytes * newHeight;
  if (size > INT32_MAX) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  width = newWidth;
  height = newHeight;
  format = newFormat;
  bitsPerPixel = bits;
  bytesPerPixel = pixelBytes;
  bytesPerRow = static_cast<int>(rowBytes);
  // Bottom-up images keep row 0 at the highest address, so the next row lies bytesPerRow lower and
  // the step is negative.
  rowInc = direction == IMAGE_TOP_DOWN ? bytesPerRow : -bytesPerRow;
  offset = 0;
  if (debugFlag != 0) {
    buffer = PlaceOnDisplayMemory(size);
  } else {
    buffer = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    ownsBuffer = buffer != nullptr;
  }
  if (buffer == nullptr) {
    // The sizes were set before the allocation and must not outlive its failure, or the getters
    // would describe pixels that do not exist.
    ResetSizes();
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  SetViewPort(0, 0, width - 1, height - 1);
  return 1;
}

int IMAGE::Create(int, int newFormat, int newWidth, int newHeight) {
  return Create(newFormat, newWidth, newHeight);
}

uint8_t* IMAGE::PlaceOnDisplayMemory(int64_t size) {
  // The pixels are the graphics window at A0000h. An image larger than the
  // 64 KB window cannot lie there and keeps pixels of its own instead.
  if (size <= 0x10000) {
    // A null result from Linear falls through to the allocation below.
    if (uint8_t* window = ThePC().Linear(0xA0000, static_cast<uint32_t>(size))) {
      ownsBuffer = false;
      return window;
    }
  }
  uint8_t* pixels = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
  ownsBuffer = pixels != nullptr;
  return pixels;
}

void IMAGE::Destroy() {
  if (ownsBuffer)
    delete[] buffer;
  buffer = nullptr;
  ownsBuffer = false;
  offset = 0;
  // The sizes must be zero before the viewport is set, because SetViewPort clamps against them;
  // with a width of 320 still in place the edges would come out as 0..0, one pixel, not empty.
  ResetSizes();
  SetViewPort(0, 0, -1, -1);
}

void IMAGE::ResetSizes() {
  rowInc = 0;
  bytesPerRow = 0;
  bitsPerPixel = 0;
  height = 0;
  width = 0;
}

uint8_t* IMAGE::SetOffset(int x, int y) {
  // In a bottom-up image of 320 x 200 at 8 bits, pixel (5, 0) becomes row 199 and its offset is
  // 199 * 320 + 5 = 63685.
  if (direction != IMAGE_TOP_DOWN)
    y = height - y - 1;
  offset = y * bytesPerRow + x * bytesPerPixel;
  return buffer + offset;
}

uint8_t* IMAGE::GetNextRow(int dir) {
  // The step starts from the offset left by the last SetOffset or GetNextRow, so two loops walking
  // the same image at once would disturb each other.
  if (dir == 1)
    offset += rowInc;
  else
    offset -= rowInc;
  return buffer + offset;
}

int IMAGE::GetRowInc() {
  return rowInc;
}

void IMAGE::Clear(int colour) {
  if (buffer == nullptr)
    return;
  std::memset(buffer, colour & 0xFF, static_cast<size_t>(height) * static_cast<size_t>(bytesPerRow));
}

int IMAGE::IsCreated() {
  return buffer != nullptr ? 1 : 0;
}

void IMAGE::SetViewPort(int left, int top, int right, int bottom) {
  // For an image without pixels the edges 0, -1 are swapped to -1, 0 and then clamped back to 0,
  // -1, the empty viewport.
  if (left > right)
    std::swap(left, right);
  if (top > bottom)
    std::swap(top, bottom);
  if (left < 0)
    left = 0;
  else if (left >= width)
    left = width - 1;
  if (right < -1)
    right = -1;
  else if (right >= width)
    right = width - 1;
  if (top < 0)
    top = 0;
  else if (top >= height)
    top = height - 1;
  if (bottom < 0)
    bottom = 0;
  else if (bottom >= height)
    bottom = height - 1;
  viewPort = RECTANGLE{left, top, right, bottom};
}
