// PNGWRITER: writes an 8-bit image with its palette as a paletted PNG file,
// the form every image viewer opens.
#pragma once

#include <cstdint>
#include <string>

class IMAGE;
class RGBPALETTE;

class PNGWRITER {
public:
  // The whole image, rows top down, with all 256 palette entries; false (with
  // the reason in error) when the file cannot be written. The file appears
  // only when complete.
  static bool Write(const std::string& path, IMAGE* image, const RGBPALETTE* palette, std::string& error);
  // The same with the pixel aspect in the pHYs chunk: a pixel across:down
  // wide (5:6 for 320x200 shown at 4:3); 1:1 is written as square pixels.
  static bool Write(const std::string& path, IMAGE* image, const RGBPALETTE* palette, int aspectAcross,
                    int aspectDown, std::string& error);
};
