// Small images for the graphics-system tests, written and compared whole as
// rows of text: '.' is 0, '1'-'9' are 1-9, 'a'-'z' are 10-35, '#' is 255.
#pragma once

#include <string>
#include <vector>

#include "graphics/image.h"

namespace grafixtest {

inline char PixelChar(int value) {
  if (value == 0)
    return '.';
  if (value < 10)
    return static_cast<char>('0' + value);
  if (value < 36)
    return static_cast<char>('a' + value - 10);
  if (value == 255)
    return '#';
  return '?';
}

inline int CharPixel(char c) {
  if (c >= '1' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c == '#')
    return 255;
  return 0;
}

inline std::vector<std::string> Rows(IMAGE& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.SetOffset(0, y);
    std::string text;
    for (int x = 0; x < image.GetWidth(); ++x)
      text += PixelChar(row[x]);
    rows.push_back(text);
  }
  return rows;
}

// Creates the image at the size of the rows and fills it from them.
inline void Paint(IMAGE& image, const std::vector<std::string>& rows) {
  image.Create(1, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = image.SetOffset(0, y);
    for (int x = 0; x < image.GetWidth(); ++x)
      row[x] = static_cast<uint8_t>(CharPixel(rows[y][x]));
  }
}

// A blank image of the given size.
inline void Blank(IMAGE& image, int width, int height) {
  image.Create(1, width, height);
  image.Clear(0);
}

} // namespace grafixtest
