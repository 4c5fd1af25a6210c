// IMAGEFILETOOL: the common face of the still-image readers and writers. A
// tool works on one open file it does not own, for one load or one save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/myobject.h"
#include "platform/pc/littleendian.h"

class IMAGE;
class RGBPALETTE;

class IMAGEFILETOOL : public MYOBJECT {
public:
  explicit IMAGEFILETOOL(FILE* openFile) : file(openFile) {}
  ~IMAGEFILETOOL() override = default;

  // Non-zero on success.
  virtual int LoadImage(IMAGE* image, RGBPALETTE* palette) = 0;
  // Saves the rectangle (x, y, width, height) of the image with the palette.
  virtual int SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) = 0;

  // A new tool for an image file type (1 PCX, 2 GIF, 3 BMP) on the open
  // file; null for any other type or without memory.
  static IMAGEFILETOOL* Create(int type, FILE* openFile);

  // The largest image any reader creates, however big a header says it is:
  // each side at most 65535 pixels and 64 Mi pixels in all.
  static constexpr int64_t MAX_SIDE = 65535;
  static constexpr int64_t MAX_PIXELS = int64_t{1} << 26;
  static int IsSizeAcceptable(int64_t width, int64_t height);

protected:
  // Whether the rectangle lies wholly inside a created 8-bit image: the
  // writers never read outside the pixels they were given.
  static int IsRectInside(IMAGE* image, int x, int y, int width, int height);
  // Releases the pixels of an image whose load failed after it was created,
  // so that it never claims to hold a picture it does not hold.
  static void DiscardImage(IMAGE* image);

  FILE* file = nullptr;
};
