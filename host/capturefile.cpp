// Capture names and paletted PNG files written with libpng.
#include "host/capturefile.h"

#include <png.h>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/filereplace.h"

namespace {

// Finds the one frame-number field: its position, length, width and zero flag.
struct FIELD {
  size_t at = std::string::npos;
  size_t length = 0;
  int width = 0;
  bool zeros = false;
};

bool FindField(const std::string& p, FIELD& field, std::string& error) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%')
      continue;
    if (i + 1 < p.size() && p[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool zeros = j < p.size() && p[j] == '0';
    if (zeros)
      ++j;
    int width = 0;
    while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j])) && width < 100)
      width = width * 10 + (p[j++] - '0');
    if (j >= p.size() || p[j] != 'd' || width > 20) {
      error = "only %d, %Nd or %0Nd (and %% for a percent sign) may appear in a capture name";
      return false;
    }
    if (field.at != std::string::npos) {
      error = "a capture name holds at most one frame number";
      return false;
    }
    field = FIELD{i, j + 1 - i, width, zeros};
    i = j;
  }
  return true;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void FlushNothing(png_structp) {}

} // namespace

bool CheckCapturePattern(const std::string& pattern, bool& numbered, std::string& error) {
  if (pattern.empty()) {
    error = "the capture name is empty";
    return false;
  }
  FIELD field;
  if (!FindField(pattern, field, error))
    return false;
  numbered = field.at != std::string::npos;
  return true;
}

std::string CaptureFileName(const std::string& pattern, uint64_t frame) {
  FIELD field;
  std::string ignored;
  FindField(pattern, field, ignored);
  std::string number = std::to_string(frame);
  if (static_cast<int>(number.size()) < field.width)
    number.insert(0, static_cast<size_t>(field.width) - number.size(), field.zeros ? '0' : ' ');
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i == field.at) {
      name += number;
      i += field.length - 1;
    } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
      name += '%';
      ++i;
    } else {
      name += pattern[i];
    }
  }
  return name;
}

bool WriteCapturePng(const std::string& fileName, const MONITORPICTURE& picture, bool squarePixels,
                     std::string& error) {
  if (picture.kind != PCDISPLAYKIND::GRAPHICS || picture.width <= 0 || picture.height <= 0) {
    error = "the screen is in text mode: there are no pixels to capture";
    return false;
  }
  int across = 1, down = 1;
  picture.PixelAspect(across, down);
  int outWidth = picture.width, outHeight = picture.height;
  if (squarePixels && down > across)
    outHeight = static_cast<int>(static_cast<int64_t>(picture.height) * down / across);
  else if (squarePixels && across > down)
    outWidth = static_cast<int>(static_cast<int64_t>(picture.width) * across / down);

  std::vector<uint8_t> encoded;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    error = "out of memory";
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(outWidth));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "the PNG encoder failed";
    return false;
  }
  png_set_write_fn(png, &encoded, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(outWidth), static_cast<png_uint_32>(outHeight), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    picture.ColorOf(static_cast<uint8_t>(i), rgb);
    colours[i] = png_color{rgb[0], rgb[1], rgb[2]};
  }
  png_set_PLTE(png, info, colours, 256);
  // Pixels per unit: a pixel across:down wide is down:across in density.
  if (squarePixels)
    png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);
  else
    png_set_pHYs(png, info, static_cast<png_uint_32>(down), static_cast<png_uint_32>(across),
                 PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < outHeight; ++y) {
    int sourceY = static_cast<int>(static_cast<int64_t>(y) * picture.height / outHeight);
    const uint8_t* source = picture.pixels.data() + static_cast<size_t>(sourceY) * picture.width;
    for (int x = 0; x < outWidth; ++x)
      row[x] = source[static_cast<int64_t>(x) * picture.width / outWidth];
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);

  // Written beside the target and put in its place, so that no half file is left.
  error = FILEREPLACE::Write(fileName, [&](FILE* file) {
    return std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
  });
  return error.empty();
}
