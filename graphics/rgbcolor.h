// RGBCOLOR: one colour passed by value, 8-bit red, green and blue.
#pragma once

#include <cstdint>

struct RGBCOLOR {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};
