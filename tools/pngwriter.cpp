// PNGWRITER: paletted PNG files through libpng, written to a temporary name
// beside the target and renamed over it when complete.
#include "tools/pngwriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"

namespace {

// libpng reports failures by jumping back here; nothing of ours with a
// destructor lives between the jump and its target.
bool WriteStream(FILE* out, IMAGE* image, const RGBPALETTE* palette, std::vector<png_bytep>& rows, int across,
                 int down) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->GetWidth()), static_cast<png_uint_32>(image->GetHeight()), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[PALETTE_ENTRIES];
  const uint8_t* entry = palette->GetEntry();
  for (int i = 0; i < PALETTE_ENTRIES; ++i) colours[i] = {entry[3 * i], entry[3 * i + 1], entry[3 * i + 2]};
  png_set_PLTE(png, info, colours, PALETTE_ENTRIES);
  // Pixels per unit: a pixel across:down wide is down:across in density.
  if (across > 0 && down > 0)
    png_set_pHYs(png, info, static_cast<png_uint_32>(down), static_cast<png_uint_32>(across),
                 PNG_RESOLUTION_UNKNOWN);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool PNGWRITER::Write(const std::string& path, IMAGE* image, const RGBPALETTE* palette, std::string& error) {
  return Write(path, image, palette, 0, 0, error);
}

bool PNGWRITER::Write(const std::string& path, IMAGE* image, const RGBPALETTE* palette, int aspectAcross,
                      int aspectDown, std::string& error) {
  if (image == nullptr || palette == nullptr || !image->IsCreated() || image->GetFormat() != IMAGE_FORMAT_8BIT) {
    error = "no 8-bit image to write";
    return false;
  }
  std::vector<png_bytep> rows;
  for (int y = 0; y < image->GetHeight(); ++y) rows.push_back(image->SetOffset(0, y));
  std::string temporary = path + ".part";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) {
    error = "cannot write " + path;
    return false;
  }
  bool written = WriteStream(out, image, palette, rows, aspectAcross, aspectDown);
  if (std::fclose(out) != 0) written = false;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}
