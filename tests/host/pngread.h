// Reads back a paletted PNG for the capture tests.
#pragma once

#include <png.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Reads a whole PNG file into memory and decodes it with libpng into palette, pixel indexes and
// density. ReadPng hands libpng a PNGSOURCE, from which ReadFromSource copies bytes as they are
// asked for. Callers check ok before using the rest. Pixels lie row by row, so with a width of
// 320, At(5, 2) reads index 645.
struct PNGPICTURE {
  bool ok = false;
  int width = 0;
  int height = 0;
  int colourType = -1;
  std::vector<std::array<uint8_t, 3>> palette;
  std::vector<uint8_t> pixels;
  png_uint_32 physX = 0, physY = 0;
  int physUnit = -1;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct PNGSOURCE {
  std::string bytes;
  size_t at = 0;
};

inline void ReadFromSource(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PNGSOURCE*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in ReadPng. With 100 bytes held and 90 used,
  // a request for 20 ends there.
  if (source->at + length > source->bytes.size())
    png_error(png, "truncated");
  std::memcpy(data, source->bytes.data() + source->at, length);
  source->at += length;
}

inline PNGPICTURE ReadPng(const std::string& path) {
  PNGPICTURE p;
  PNGSOURCE source;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return p;
  std::ostringstream text;
  text << in.rdbuf();
  source.bytes = text.str();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // A new picture, so nothing half read gets out and ok is false.
    return PNGPICTURE();
  }
  png_set_read_fn(png, &source, ReadFromSource);
  png_read_info(png, info);
  p.width = static_cast<int>(png_get_image_width(png, info));
  p.height = static_cast<int>(png_get_image_height(png, info));
  p.colourType = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count))
    for (int i = 0; i < count; ++i)
      p.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  png_get_pHYs(png, info, &p.physX, &p.physY, &p.physUnit);
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    png_read_row(png, p.pixels.data() + static_cast<size_t>(y) * p.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  p.ok = true;
  return p;
}
