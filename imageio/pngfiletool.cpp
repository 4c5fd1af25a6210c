// PNGFILETOOL: reading PNG files with libpng, writing them through PNGWRITER.
// libpng reports errors by a long jump back into the function that called
// setjmp, so that function keeps nothing that needs destroying and works
// through `DECODED` and raw pointers only.
#include "imageio/pngfiletool.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <map>
#include <vector>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/pngwriter.h"
#include "platform/globals.h"

namespace {

// A picture as libpng hands it over: 8-bit indices, greys or RGB triples.
struct DECODED {
  int width = 0;
  int height = 0;
  // Colour type and bit depth are those of the file, before any transformation; channels describe
  // what is in `pixels`.
  int colorType = 0;
  int bitDepth = 0;
  int channels = 0; // after the transformations: 1 (index or grey) or 3 (RGB)
  std::vector<uint8_t> pixels;
  // Pointers into `pixels`, which must not be resized once they are set.
  std::vector<png_bytep> rows;
  png_color palette[256] = {};
  int paletteEntries = 0;
  // Each failing path of Decode sets this, as LoadImage copies it into a string without a null
  // check.
  const char* failure = nullptr;
};

// libpng requires that an error handler does not return, so this jumps to the setjmp in Decode.
void OnError(png_structp png, png_const_charp) {
  longjmp(png_jmpbuf(png), 1);
}
void OnWarning(png_structp, png_const_charp) {}

int Decode(FILE* file, DECODED* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    out->failure = "out of memory";
    return 0;
  }
  // Every later error lands here, whether raised by libpng or by the checks below. A check sets
  // its own reason first, and only a missing one becomes the general message. `png` and `info` are
  // not changed after setjmp, so their values still hold after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (out->failure == nullptr)
      out->failure = "damaged PNG data";
    return 0;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->colorType = png_get_color_type(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  // Checked before the pixel buffer is allocated, so a huge size in a header reserves nothing.
  if (!IMAGEFILETOOL::IsSizeAcceptable(out->width, out->height)) {
    out->failure = "the picture is too large";
    longjmp(png_jmpbuf(png), 1);
  }
  if (out->colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
      out->paletteEntries = count < 256 ? count : 256;
      std::memcpy(out->palette, colours, sizeof(png_color) * static_cast<size_t>(out->paletteEntries));
    }
    png_set_packing(png); // 1, 2 and 4-bit indices become bytes, values kept
  } else {
    // These requests bring grey and colour files to 8 bits per sample without alpha. Transparency
    // is dropped, not blended with a background.
    if (out->bitDepth == 16)
      png_set_strip_16(png);
    if (out->colorType & PNG_COLOR_MASK_ALPHA)
      png_set_strip_alpha(png);
    if ((out->colorType & PNG_COLOR_MASK_COLOR) == 0 && out->bitDepth < 8)
      png_set_expand_gray_1_2_4_to_8(png);
  }
  // Lets png_read_image merge the passes of an interlaced file. It must be set, like the other
  // transformations, before png_read_update_info.
  png_set_interlace_handling(png);
  // From here libpng reports the transformed layout: a 1-bit paletted row of 100 pixels now takes
  // 100 bytes instead of 13.
  png_read_update_info(png, info);
  out->channels = png_get_channels(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  // LoadImage steps through the pixels with one byte per sample and no gaps between rows, so any
  // other row length is refused.
  if (rowBytes != static_cast<size_t>(out->width) * static_cast<size_t>(out->channels)) {
    out->failure = "an unexpected PNG layout";
    longjmp(png_jmpbuf(png), 1);
  }
  out->pixels.resize(rowBytes * static_cast<size_t>(out->height));
  out->rows.resize(static_cast<size_t>(out->height));
  for (int y = 0; y < out->height; ++y)
    out->rows[static_cast<size_t>(y)] = out->pixels.data() + rowBytes * static_cast<size_t>(y);
  png_read_image(png, out->rows.data());
  // Reads the chunks behind the pixels too, so an error that libpng raises there also fails the
  // load.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return 1;
}

} // namespace

// Moves the file position. A file shorter than 8 bytes is simply not a PNG.
int PNGFILETOOL::IsPNG(FILE* file) {
  uint8_t signature[8];
  return fileSystem.Seek(file, 0, 0) == 0 && std::fread(signature, 1, 8, file) == 8 &&
         png_sig_cmp(signature, 0, 8) == 0;
}

// Decodes the file completely, turns the result into indices and up to 256 entries, and only then
// touches the image and the palette. The seek to the start is needed because Decode expects libpng
// to read the signature itself.
int PNGFILETOOL::LoadImage(IMAGE* image, RGBPALETTE* palette) {
  error.clear();
  if (image == nullptr || fileSystem.Seek(file, 0, 0) != 0) {
    error = "nothing to load into";
    return 0;
  }
  DECODED decoded;
  if (!Decode(file, &decoded)) {
    error = decoded.failure;
    return 0;
  }
  bitDepth = decoded.bitDepth;
  uint8_t entries[768] = {};
  std::vector<uint8_t> indices(static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height));
  if (decoded.colorType == PNG_COLOR_TYPE_PALETTE) {
    kind = "paletted";
    paletteEntries = decoded.paletteEntries;
    std::memcpy(entries, decoded.palette, 3 * static_cast<size_t>(paletteEntries));
    indices = decoded.pixels;
  } else if (decoded.channels == 1) {
    // Greys index a grey ramp: entry v is (v, v, v).
    kind = "grey";
    paletteEntries = 256;
    // The ramp fits every grey depth because Decode has scaled the samples to 0-255: 2-bit greys
    // arrive as 0, 85, 170 and 255.
    for (int i = 0; i < 256; ++i)
      entries[3 * i] = entries[3 * i + 1] = entries[3 * i + 2] = static_cast<uint8_t>(i);
    indices = decoded.pixels;
  } else {
    // Colours get entries in the order they first appear.
    kind = "colour";
    std::map<uint32_t, int> found;
    for (size_t i = 0; i < indices.size(); ++i) {
      const uint8_t* rgb = decoded.pixels.data() + 3 * i;
      // Packs the triple into one number as the map key: (255, 128, 0) becomes 0xFF8000.
      uint32_t key = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
      auto it = found.find(key);
      if (it == found.end()) {
        // Reached only for a colour not seen before, so exactly 256 colours pass and the 257th
        // fails. The highest index is thus 255 and fits a byte.
        if (found.size() == 256) {
          error = "the picture has more than 256 colours";
          return 0;
        }
        int entry = static_cast<int>(found.size());
        it = found.emplace(key, entry).first;
        std::memcpy(entries + 3 * entry, rgb, 3);
      }
      indices[i] = static_cast<uint8_t>(it->second);
    }
    paletteEntries = static_cast<int>(found.size());
  }
  if (!image->Create(1, decoded.width, decoded.height)) {
    error = "no memory for the picture";
    return 0;
  }
  // Each row's address comes from SetOffset, so the image's rows need not lie next to each other.
  for (int y = 0; y < decoded.height; ++y)
    std::memcpy(image->SetOffset(0, y), indices.data() + static_cast<size_t>(y) * decoded.width,
                static_cast<size_t>(decoded.width));
  // Only the entries found are copied; the rest of the caller's palette keeps its colours.
  if (palette != nullptr)
    std::memcpy(palette->GetEntry(), entries, 3 * static_cast<size_t>(paletteEntries));
  return 1;
}

// The picture borrows the palette bytes and the image, so both must stay alive until Write
// returns.
int PNGFILETOOL::SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) {
  error.clear();
  if (palette == nullptr || !IsRectInside(image, x, y, width, height)) {
    error = "nothing to save";
    return 0;
  }
  PNGPICTURE picture;
  picture.width = width;
  picture.height = height;
  picture.palette = palette->GetEntry();
  // Row 0 of the file is row y of the image, starting at column x. IsRectInside has already made
  // sure that every requested row has `width` pixels there.
  picture.row = [image, x, y](int row) { return image->SetOffset(x, y + row); };
  std::string failure;
  if (!PNGWRITER::Write(file, picture, failure)) {
    error = "the PNG file could not be written: " + failure;
    return 0;
  }
  return 1;
}
