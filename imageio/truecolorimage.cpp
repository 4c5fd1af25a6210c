// TRUECOLORIMAGE: detection of the true-colour formats and what the decoders
// share.
#include "imageio/truecolorimage.h"

#include <cstring>
#include <new>
#include <utility>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/imagefiletool.h"
#include "platform/globals.h"

// Leaves the file at its start again, which LoadPNG and LoadJPEG depend on: they read from the
// current position without seeking.
TRUECOLORKIND TRUECOLORIMAGE::Detect(FILE* file) {
  uint8_t bytes[30] = {};
  if (file == nullptr || fileSystem.Seek(file, 0, 0) != 0)
    return TRUECOLORKIND::NONE;
  // A file under 30 bytes is no failure here: got guards each test below. The short read does set
  // the end-of-file flag, so it is cleared before the rewind.
  size_t got = std::fread(bytes, 1, sizeof(bytes), file);
  std::clearerr(file);
  fileSystem.Seek(file, 0, 0);
  static const uint8_t kPNG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (got >= 8 && std::memcmp(bytes, kPNG, 8) == 0)
    return TRUECOLORKIND::PNG;
  if (got >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return TRUECOLORKIND::JPEG;
  if (got >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
    const uint32_t headerSize = le::Get32(bytes + 14);
    // The 12-byte form keeps its bit count at 24, the others at 28.
    const int bits = headerSize == 12 ? le::Get16(bytes + 24) : (got >= 30 ? le::Get16(bytes + 28) : 0);
    if (bits == 24 || bits == 32)
      return TRUECOLORKIND::BMP;
  }
  return TRUECOLORKIND::NONE;
}

const char* TRUECOLORIMAGE::KindName(TRUECOLORKIND kind) {
  switch (kind) {
  case TRUECOLORKIND::PNG:
    return "PNG";
  case TRUECOLORKIND::JPEG:
    return "JPEG";
  case TRUECOLORKIND::BMP:
    return "BMP";
  default:
    return "unknown";
  }
}

// Drops the previous picture before detection, so a failed load never leaves old pixels behind.
// The decoders may fail after SetSize has made room, which is why size and pixels are cleared
// again on failure.
int TRUECOLORIMAGE::Load(FILE* file) {
  pixels.clear();
  width = height = 0;
  description.clear();
  error.clear();
  kind = Detect(file);
  int result = 0;
  switch (kind) {
  case TRUECOLORKIND::PNG:
    result = LoadPNG(file);
    break;
  case TRUECOLORKIND::JPEG:
    result = LoadJPEG(file);
    break;
  case TRUECOLORKIND::BMP:
    result = LoadBMP(file);
    break;
  default:
    return Fail("not a PNG, JPEG or 24- or 32-bit BMP file");
  }
  if (!result) {
    if (error.empty())
      error = "damaged";
    pixels.clear();
    width = height = 0;
  }
  return result;
}

int TRUECOLORIMAGE::SetFromIndexed(IMAGE* image, const RGBPALETTE* palette) {
  error.clear();
  if (image == nullptr || palette == nullptr || !image->IsCreated() ||
      image->GetFormat() != IMAGE_FORMAT_8BIT)
    return Fail("not an 8-bit picture");
  if (!SetSize(image->GetWidth(), image->GetHeight()))
    return 0;
  const uint8_t* entries = palette->GetEntry();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image->SetOffset(0, y);
    uint8_t* out = pixels.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      // Index 5 copies palette bytes 15 to 17. Alpha is set to 255, as the palette has none to
      // give.
      std::memcpy(out + x * 4, entries + row[x] * 3, 3);
      out[x * 4 + 3] = 255;
    }
  }
  return 1;
}

// Takes the pixels only if the byte count matches the size exactly: 2 x 2 needs 16 bytes. Anything
// else leaves an empty 0 x 0 picture and sets no error.
void TRUECOLORIMAGE::SetPixels(int w, int h, std::vector<uint8_t> rgba) {
  const bool fits = w > 0 && h > 0 && rgba.size() == static_cast<size_t>(w) * h * 4;
  width = fits ? w : 0;
  height = fits ? h : 0;
  pixels = fits ? std::move(rgba) : std::vector<uint8_t>();
  kind = TRUECOLORKIND::NONE;
  error.clear();
}

// Sizes arrive as 64-bit values because they come straight from file headers; they are checked
// before being narrowed to int or multiplied. The buffer starts zeroed.
int TRUECOLORIMAGE::SetSize(int64_t w, int64_t h) {
  if (!IMAGEFILETOOL::IsSizeAcceptable(w, h))
    return Fail(std::to_string(w) + " x " + std::to_string(h) + " pixels is too large");
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  try {
    pixels.assign(static_cast<size_t>(w * h * 4), 0);
  } catch (const std::bad_alloc&) {
    width = height = 0;
    return Fail("not enough memory");
  }
  return 1;
}

// The first reason wins, so a caller may report a general failure after a more exact one.
// Returning 0 lets callers write return Fail(...).
int TRUECOLORIMAGE::Fail(const std::string& reason) {
  if (error.empty())
    error = reason;
  return 0;
}
