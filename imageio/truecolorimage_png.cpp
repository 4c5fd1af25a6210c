// TRUECOLORIMAGE::LoadPNG: every PNG colour type and depth, interlaced or
// not, through libpng, as the samples are stored (no gamma applied; 16-bit
// samples keep their high byte).
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "imageio/imagefiletool.h"
#include "imageio/truecolorimage.h"

namespace {

// What libpng's callbacks need; lives in the caller's frame, so nothing
// with a destructor is skipped when libpng jumps back.
struct PNGREAD {
  // Starts empty, so LoadPNG can tell whether libpng gave a text; snprintf cuts longer ones at 159
  // characters.
  char message[160] = {};
  std::vector<png_bytep> rows;
};

// Copies the text into the caller's PNGREAD before jumping, since it may live in a libpng frame
// that the jump abandons.
void OnError(png_structp png, png_const_charp text) {
  auto* read = static_cast<PNGREAD*>(png_get_error_ptr(png));
  std::snprintf(read->message, sizeof(read->message), "%s", text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

const char* ColourTypeName(int type) {
  switch (type) {
  case PNG_COLOR_TYPE_GRAY:
    return "grey";
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return "grey with alpha";
  case PNG_COLOR_TYPE_PALETTE:
    return "paletted";
  case PNG_COLOR_TYPE_RGB:
    return "RGB";
  case PNG_COLOR_TYPE_RGB_ALPHA:
    return "RGBA";
  default:
    return "unknown colour type";
  }
}

} // namespace

// Relies on Detect having rewound the file, as libpng checks the signature itself. Decodes
// straight into pixels, with no copy in between.
int TRUECOLORIMAGE::LoadPNG(FILE* file) {
  PNGREAD read;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Fail("not enough memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(read.message[0] != '\0' ? read.message : "damaged");
  }
  // Has to precede png_read_info, which then rejects an oversized header through OnError.
  png_set_user_limits(png, IMAGEFILETOOL::MAX_SIDE, IMAGEFILETOOL::MAX_SIDE);
  png_init_io(png, file);
  png_read_info(png, info);
  // Type and depth are read before png_read_update_info, after which info would describe the
  // converted rows and not the file.
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  description = std::string("PNG, ") + ColourTypeName(type) + ", " + std::to_string(depth) + " bit" +
                (depth == 1 ? "" : "s") + (interlaced ? ", interlaced" : "");
  // These requests together bring each colour type to 4 bytes a pixel. Expanding unpacks palettes
  // and small grey depths and turns tRNS into alpha; a 1-bit grey sample of 1 ends as 255, 255,
  // 255, 255. The 0xFF filler applies to pictures that still have no alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // If SetSize failed, its own reason stands, because Fail keeps the first. The row size check
  // guards the pointers below, which allow exactly 4 bytes a pixel.
  if (!SetSize(w, h) || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail("unexpected row layout");
  }
  // The pointers lead into pixels, so that vector must not be resized until the image is read. At
  // width 10, row 3 starts at byte 120. png_read_image takes all rows at once because interlaced
  // passes revisit them.
  read.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    read.rows[y] = pixels.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, read.rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return 1;
}
