// PNGWRITER: paletted PNG files through libpng. libpng reports failures by a
// long jump back into Encode, which therefore holds nothing that needs
// destroying; its bytes go out through the file layer, which keeps the reason
// of a failed write.
#include "imageio/pngwriter.h"

#include <png.h>

#include <csetjmp>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "platform/filereplace.h"
#include "platform/globals.h"

namespace {

// Handed to libpng as its io pointer, so WriteBytes finds both the stream and a place to leave its
// reason. failure points at string literals and owns nothing, so a long jump past this struct
// leaks nothing.
struct SINK {
  FILE* file = nullptr;
  const char* failure = nullptr;
};

// libpng requires an error handler that does not return, so control goes straight to the setjmp in
// Encode. The message text is dropped; Encode supplies a general reason instead.
void OnError(png_structp png, png_const_charp) {
  longjmp(png_jmpbuf(png), 1);
}
void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<SINK*>(png_get_io_ptr(png));
  if (length > 0 && !fileSystem.Write(sink->file, data, length)) {
    // The reason has to be stored before png_error, because that call does not come back here.
    sink->failure = "a write failed";
    png_error(png, "write");
  }
}

// A null flush function would make libpng fall back on its own, which treats the io pointer as a
// FILE*; here that pointer is a SINK.
void FlushNothing(png_structp) {}

int Encode(SINK* sink, const PNGPICTURE* picture, png_color* colours) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    sink->failure = "out of memory";
    return 0;
  }
  // Errors from the calls below land here with a nonzero value. png and info were set before
  // setjmp and do not change until the final destroy, so their values are still defined after the
  // jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // A reason left by WriteBytes is more exact and is kept. Either way failure is non-null when
    // Encode returns 0, which Write relies on when it copies it into a string.
    if (sink->failure == nullptr)
      sink->failure = "the PNG encoder failed";
    return 0;
  }
  png_set_write_fn(png, sink, WriteBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width), static_cast<png_uint_32>(picture->height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  if (picture->pixelsPerUnitX != 0 && picture->pixelsPerUnitY != 0)
    png_set_pHYs(png, info, picture->pixelsPerUnitX, picture->pixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < picture->height; ++y)
    png_write_row(png, const_cast<png_bytep>(picture->row(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return 1;
}

} // namespace

bool PNGWRITER::Write(FILE* file, const PNGPICTURE& picture, std::string& error) {
  if (file == nullptr || picture.width <= 0 || picture.height <= 0 || picture.palette == nullptr ||
      !picture.row) {
    error = "no picture to write";
    return false;
  }
  png_color colours[256];
  // Entry i takes bytes 3i to 3i + 2, so entry 2 comes from bytes 6, 7 and 8 of the 768.
  for (int i = 0; i < 256; ++i)
    colours[i] = png_color{picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
  SINK sink{file, nullptr};
  if (!Encode(&sink, &picture, colours)) {
    error = sink.failure;
    return false;
  }
  return true;
}

bool PNGWRITER::Save(const std::string& fileName, IMAGE* image, const RGBPALETTE* palette,
                     std::string& error) {
  return Save(fileName, image, palette, 0, 0, error);
}

bool PNGWRITER::Save(const std::string& fileName, IMAGE* image, const RGBPALETTE* palette, int aspectAcross,
                     int aspectDown, std::string& error) {
  if (image == nullptr || palette == nullptr || !image->IsCreated() ||
      image->GetFormat() != IMAGE_FORMAT_8BIT) {
    error = "no 8-bit image to write";
    return false;
  }
  PNGPICTURE picture;
  picture.width = image->GetWidth();
  picture.height = image->GetHeight();
  picture.palette = palette->GetEntry();
  picture.row = [image](int y) { return image->SetOffset(0, y); };
  // Pixels per unit: a pixel across:down wide is down:across in density.
  if (aspectAcross > 0 && aspectDown > 0) {
    // For 5:6 this stores 6 across and 5 down: a pixel is then 1/6 unit wide and 1/5 high, which
    // is 5:6 again.
    picture.pixelsPerUnitX = static_cast<uint32_t>(aspectDown);
    picture.pixelsPerUnitY = static_cast<uint32_t>(aspectAcross);
  }
  // Kept apart from error, which is overwritten by the result of FILEREPLACE::Write after the
  // lambda has run.
  std::string encoder;
  error = FILEREPLACE::Write(fileName, [&](FILE* file) { return Write(file, picture, encoder); });
  // A failed write names the system's reason; any other failure the encoder's.
  if (error == "cannot write " + fileName && !encoder.empty())
    error += ": " + encoder;
  return error.empty();
}
