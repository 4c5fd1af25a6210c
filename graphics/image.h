// IMAGE: the one pixel container (screen frame, texture, picture) with row
// access by offset and an inclusive clipping rectangle, the viewport.
#pragma once

#include <cstdint>

#include "graphics/rectangle.h"
#include "platform/myobject.h"

// Pixel formats.
constexpr int IMAGE_FORMAT_8BIT = 1;
constexpr int IMAGE_FORMAT_16BIT = 2;
constexpr int IMAGE_FORMAT_24BIT = 3;
// Row directions: top-down keeps row 0 at the lowest address; any other
// value is bottom-up.
constexpr int IMAGE_TOP_DOWN = 1;
constexpr int IMAGE_BOTTOM_UP = 0;

class IMAGE : public MYOBJECT {
public:
  IMAGE();
  explicit IMAGE(int direction);
  IMAGE(const IMAGE&) = delete;
  IMAGE& operator=(const IMAGE&) = delete;
  ~IMAGE() override;

  // 1 on success; 0 with error 4 for a bad format or size (the image is left
  // as it was), 0 with error 2 when no memory is had (the image is then empty).
  virtual int Create(int format, int width, int height);
  // The first argument is ignored.
  virtual int Create(int extra, int format, int width, int height);
  virtual void Destroy();
  // Moves the current position to pixel (x, y) and returns its address; no
  // bounds check, by design: drawing code calls it once per row.
  virtual uint8_t* SetOffset(int x, int y);
  // dir 1 steps to the next row in the image's own order, any other value back.
  virtual uint8_t* GetNextRow(int dir);
  virtual int GetRowInc();
  // Sets every pixel byte to the low byte of colour.
  virtual void Clear(int colour);
  virtual int IsCreated();

  // Orders the edges, then clamps them to the image.
  void SetViewPort(int left, int top, int right, int bottom);
  RECTANGLE GetViewPort() const { return viewPort; }
  // Takes effect at the next Create: the image then lies on the display memory.
  void SetDebugFlag(int flag) { debugFlag = flag; }
  int GetDebugFlag() const { return debugFlag; }

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  uint8_t* GetBuffer() const { return buffer; }
  int GetBytesPerRow() const { return bytesPerRow; }
  int GetBytesPerPixel() const { return bytesPerPixel; }
  int GetBitsPerPixel() const { return bitsPerPixel; }
  int GetFormat() const { return format; }
  int GetDirection() const { return direction; }
  int GetOffset() const { return offset; }
  // height * bytesPerRow: the bytes of pixel memory.
  int GetImageSize() const { return height * bytesPerRow; }

protected:
  uint8_t* buffer = nullptr;
  int offset = 0;
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  int bytesPerPixel = 0;
  int rowInc = 0;
  int format = 0;
  int bitsPerPixel = 0;
  int direction = IMAGE_TOP_DOWN;
  RECTANGLE viewPort;
  int debugFlag = 0;

private:
  // The pixels of a debug image belong to the display; this says whether
  // Destroy must free them, whatever the flag says by then.
  bool ownsBuffer = false;
  // The graphics window, or pixels of its own for an image over 64 KB.
  uint8_t* PlaceOnDisplayMemory(int64_t size);
  void ResetSizes();
};
