// Colour lookup and whole-factor replication of the monitor's picture.
#include "host/windowpicture.h"

#include <algorithm>
#include <array>
#include <cstring>

// Builds each output row once and copies it for the vertical factor. Factors below 1 count as 1,
// and the buffer is resized to fit.
void ExpandPicture(const MONITORPICTURE& picture, int xFactor, int yFactor, std::vector<uint32_t>& argb) {
  const int w = picture.width, h = picture.height;
  xFactor = std::max(1, xFactor);
  yFactor = std::max(1, yFactor);
  const size_t outWidth = static_cast<size_t>(w) * xFactor;
  // Opaque black goes in first, so a picture that is not graphics, or has too few pixels, comes
  // out black at the full size.
  argb.assign(outWidth * h * yFactor, 0xFF000000u);
  if (picture.kind != PCDISPLAYKIND::GRAPHICS || picture.pixels.size() < static_cast<size_t>(w) * h)
    return;
  // Looking up all 256 colours beforehand keeps ColorOf out of the pixel loop.
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    picture.ColorOf(static_cast<uint8_t>(i), rgb);
    colours[i] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = picture.pixels.data() + static_cast<size_t>(y) * w;
    uint32_t* row = argb.data() + static_cast<size_t>(y) * yFactor * outWidth;
    uint32_t* to = row;
    for (int x = 0; x < w; ++x) {
      std::fill_n(to, xFactor, colours[from[x]]);
      to += xFactor;
    }
    // The copies start at 1 because row 0 of each group is the source.
    for (int copy = 1; copy < yFactor; ++copy)
      std::memcpy(row + copy * outWidth, row, outWidth * sizeof(uint32_t));
  }
}
