// COLORREDUCER: a true-colour picture made into an 8-bit image and palette.
// A picture of no more colours than allowed keeps them exactly; a richer one
// is reduced with libimagequant, optionally dithered.
#pragma once

#include <string>

class IMAGE;
class RGBPALETTE;
class TRUECOLORIMAGE;

class COLORREDUCER {
public:
  // Fills image (created 8-bit, top row first) and palette entries 0 to
  // colors - 1 (2 to 256); the other entries keep their values. Transparent
  // pixels are laid over black. 1 on success, 0 with the reason in error.
  static int Reduce(const TRUECOLORIMAGE& picture, int colors, bool dither, IMAGE* image, RGBPALETTE* palette,
                    std::string* error);
  // The colours the last Reduce of this thread kept: exactly those of the
  // picture, or fewer made by the reducer.
  static bool WasExact();
};
