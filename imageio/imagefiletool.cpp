// IMAGEFILETOOL: limits and checks shared by every image reader and writer.
#include "imageio/imagefiletool.h"

#include <new>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "imageio/bmpfiletool.h"
#include "imageio/giffiletool.h"
#include "imageio/pcxfiletool.h"

// The caller owns the tool and must delete it. Null does not tell an unknown type from a lack of
// memory.
IMAGEFILETOOL* IMAGEFILETOOL::Create(int type, FILE* openFile) {
  switch (type) {
  case IMAGEFILE_PCX:
    return new (std::nothrow) PCXFILETOOL(openFile);
  case IMAGEFILE_GIF:
    return new (std::nothrow) GIFFILETOOL(openFile);
  case IMAGEFILE_BMP:
    return new (std::nothrow) BMPFILETOOL(openFile);
  default:
    return nullptr;
  }
}

int IMAGEFILETOOL::IsSizeAcceptable(int64_t width, int64_t height) {
  // The sides are checked before the product, which therefore stays far inside 64 bits. 65535 x
  // 1024 passes, 65535 x 1025 does not.
  return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
}

int IMAGEFILETOOL::IsRectInside(IMAGE* image, int x, int y, int width, int height) {
  if (image == nullptr || !image->IsCreated() || image->GetFormat() != 1)
    return 0;
  if (x < 0 || y < 0 || width <= 0 || height <= 0)
    return 0;
  // Added in 64 bits, as a large x plus the width could overflow an int and seem to fit.
  return static_cast<int64_t>(x) + width <= image->GetWidth() &&
         static_cast<int64_t>(y) + height <= image->GetHeight();
}

void IMAGEFILETOOL::DiscardImage(IMAGE* image) {
  if (image != nullptr)
    image->Destroy();
}
