// TRUECOLORIMAGE::LoadBMP: 24- and 32-bit bitmaps, uncompressed or with
// bit-field masks, in every header form, rows either way up. Every read is
// bounded by the file's size.
#include <cstring>
#include <vector>

#include "imageio/truecolorimage.h"
#include "platform/globals.h"
#include "platform/pc/littleendian.h"

namespace {

using le::Get16;
using le::Get32;

// One channel of a bit-field mask: where it starts and how to widen it to
// 8 bits.
struct CHANNEL {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit CHANNEL(uint32_t m) : mask(m) {
    if (m == 0)
      return;
    while (((m >> shift) & 1u) == 0)
      ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1u) != 0)
      ++bits;
  }
  uint8_t Get(uint32_t pixel, uint8_t absent) const {
    if (bits == 0)
      return absent;
    const uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8)
      return static_cast<uint8_t>(value >> (bits - 8));
    const uint32_t top = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
  }
};

} // namespace

int TRUECOLORIMAGE::LoadBMP(FILE* file) {
  const int32_t size = fileSystem.GetSize(file);
  if (size < 26 || fileSystem.Seek(file, 0, 0) != 0)
    return Fail("too short");
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!fileSystem.Read(file, data.data(), data.size()))
    return Fail("cannot be read");
  const uint8_t* d = data.data();
  const uint32_t pixelOffset = Get32(d + 10);
  const uint32_t headerSize = Get32(d + 14);
  int64_t w = 0, h = 0;
  int bits = 0;
  uint32_t compression = 0;
  if (headerSize == 12) {
    w = Get16(d + 18);
    h = static_cast<int16_t>(Get16(d + 20));
    bits = Get16(d + 24);
  } else if (headerSize >= 40 && 14 + static_cast<int64_t>(headerSize) <= size) {
    w = static_cast<int32_t>(Get32(d + 18));
    h = static_cast<int32_t>(Get32(d + 22));
    bits = Get16(d + 28);
    compression = Get32(d + 30);
  } else {
    return Fail("damaged headers");
  }
  const bool topDown = h < 0;
  if (topDown)
    h = -h;
  // BI_RGB keeps blue, green, red (and an unused byte); BI_BITFIELDS (3) and
  // BI_ALPHABITFIELDS (6) give the masks after the 40-byte header.
  uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
  if (compression == 3 || compression == 6) {
    if (bits != 32)
      return Fail("bit-field masks on a " + std::to_string(bits) + "-bit picture");
    const int count = compression == 6 || headerSize >= 56 ? 4 : 3;
    if (54 + 4 * count > size)
      return Fail("damaged headers");
    for (int i = 0; i < count; ++i)
      masks[i] = Get32(d + 54 + 4 * i);
  } else if (compression != 0) {
    return Fail("compression method " + std::to_string(compression));
  }
  description = "BMP, " + std::to_string(headerSize) + "-byte header, " + std::to_string(bits) + " bits" +
                (compression != 0 ? ", bit fields" : "") + (topDown ? ", top row first" : "");
  if (!SetSize(w, h))
    return 0;
  const int64_t rowBytes = (w * bits + 31) / 32 * 4;
  if (pixelOffset > static_cast<uint32_t>(size) || rowBytes * h > size - static_cast<int64_t>(pixelOffset))
    return Fail("the file ends in the pixels");
  const CHANNEL red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* in = d + pixelOffset + (topDown ? y : h - 1 - y) * rowBytes;
    uint8_t* out = pixels.data() + y * w * 4;
    for (int64_t x = 0; x < w; ++x, out += 4) {
      if (bits == 24) {
        out[0] = in[x * 3 + 2];
        out[1] = in[x * 3 + 1];
        out[2] = in[x * 3];
        out[3] = 255;
      } else {
        const uint32_t pixel = Get32(in + x * 4);
        out[0] = red.Get(pixel, 0);
        out[1] = green.Get(pixel, 0);
        out[2] = blue.Get(pixel, 0);
        // The fourth byte of a plain 32-bit file is unused, whatever it holds.
        out[3] = alpha.Get(pixel, 255);
      }
    }
  }
  return 1;
}
