// Helpers of the image file tests: byte strings, images made from a rule,
// and loading or saving through one tool on a temporary file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "platform/globals.h"
#include "tests/support/testsupport.h"

namespace imagetest {

// Appends value as count little-endian bytes.
inline void PutLE(std::string& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values)
    bytes += static_cast<char>(v);
  return bytes;
}

inline uint32_t GetLE(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

// An 8-bit image whose pixel (x, y) is rule(x, y).
inline void MakeImage(IMAGE& image, int width, int height, const std::function<int(int, int)>& rule) {
  image.Create(1, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.SetOffset(x, y)[0] = static_cast<uint8_t>(rule(x, y));
}

// Entry i = (i, 255 - i, i * 7): every entry differs and no channel is a copy.
inline void MakePalette(RGBPALETTE& palette) {
  for (int i = 0; i < 256; ++i) {
    palette.GetEntry()[3 * i] = static_cast<uint8_t>(i);
    palette.GetEntry()[3 * i + 1] = static_cast<uint8_t>(255 - i);
    palette.GetEntry()[3 * i + 2] = static_cast<uint8_t>(i * 7);
  }
}

inline void FillPalette(RGBPALETTE& palette, int value) {
  for (int i = 0; i < 768; ++i)
    palette.GetEntry()[i] = static_cast<uint8_t>(value);
}

// The pixels top row first, width bytes per row.
inline std::string Indices(IMAGE& image) {
  std::string bytes;
  for (int y = 0; y < image.GetHeight(); ++y)
    bytes.append(reinterpret_cast<const char*>(image.SetOffset(0, y)), static_cast<size_t>(image.GetWidth()));
  return bytes;
}

inline std::string Row(IMAGE& image, int y) {
  return std::string(reinterpret_cast<const char*>(image.SetOffset(0, y)),
                     static_cast<size_t>(image.GetWidth()));
}

inline std::string PaletteBytes(const RGBPALETTE& palette, int entries = 256) {
  return std::string(reinterpret_cast<const char*>(palette.GetEntry()), static_cast<size_t>(3 * entries));
}

// Runs TOOL's LoadImage on a file holding the bytes.
template <class TOOL> int LoadWith(const std::string& bytes, IMAGE* image, RGBPALETTE* palette) {
  static int serial = 0;
  std::string path = testsupport::WriteFile(testsupport::TempPath("load-" + std::to_string(serial++)), bytes);
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY);
  int result = 0;
  {
    TOOL tool(file);
    result = tool.LoadImage(image, palette);
  }
  fileSystem.Close(file);
  return result;
}

// Runs TOOL's SaveImage into a fresh file; result gets its return value.
template <class TOOL>
std::string SaveWith(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette,
                     int* result = nullptr) {
  static int serial = 0;
  std::string path = testsupport::TempPath("save-" + std::to_string(serial++));
  FILE* file = fileSystem.Open(path.c_str(), FILE_BINARY | FILE_WRITE);
  int saved = 0;
  {
    TOOL tool(file);
    saved = tool.SaveImage(image, x, y, width, height, palette);
  }
  fileSystem.Close(file);
  if (result != nullptr)
    *result = saved;
  return testsupport::ReadFile(path);
}

} // namespace imagetest
