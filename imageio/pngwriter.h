// PNGWRITER: the one writer of PNG files, for the tools and the host alike:
// 8-bit indices with a palette of 256 entries, the form every viewer opens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class IMAGE;
class RGBPALETTE;

// What is written: the size, 256 palette entries (RGB triples), a source of
// rows top down, and optionally the shape of a pixel (pHYs).
struct PNGPICTURE {
  int width = 0;
  int height = 0;
  const uint8_t* palette = nullptr; // 768 bytes
  // Row y's width indices; called once per row, top down.
  std::function<const uint8_t*(int y)> row;
  // Pixels per unit across and down, as the pHYs chunk holds them; 0: none.
  uint32_t pixelsPerUnitX = 0;
  uint32_t pixelsPerUnitY = 0;
};

class PNGWRITER {
public:
  // Into an open stream, from its position; false with the reason in error.
  static bool Write(FILE* file, const PNGPICTURE& picture, std::string& error);
  // A whole 8-bit image as a file, put in place of the old one only when it
  // is complete; false with "cannot write NAME: REASON" in error. With a
  // pixel aspect across:down (5:6 for 320x200 shown at 4:3) the pHYs chunk
  // records it; 0:0 writes none.
  static bool Save(const std::string& fileName, IMAGE* image, const RGBPALETTE* palette, std::string& error);
  static bool Save(const std::string& fileName, IMAGE* image, const RGBPALETTE* palette, int aspectAcross,
                   int aspectDown, std::string& error);
};
