// Capture names, and the screen as a paletted PNG file through PNGWRITER.
#include "host/capturefile.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "imageio/pngwriter.h"
#include "platform/filereplace.h"

namespace {

// Finds the one frame-number field: its position, length, width and zero flag.
struct FIELD {
  // npos means no field was found. CaptureFileName relies on it, since no index into the pattern
  // can equal npos.
  size_t at = std::string::npos;
  size_t length = 0;
  int width = 0;
  bool zeros = false;
};

// Scans the whole pattern even after a field is found, so that a second field or a stray percent
// sign is refused. In "a%05d.png" the field starts at 1, has length 4 and width 5, with zeros set.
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
    // The bound of 100 stops a long run of digits from overflowing width; the value is then above
    // 20 and is refused below.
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
    // Leaves i on the 'd', so the loop's increment continues just after the field.
    i = j;
  }
  return true;
}

} // namespace

bool CheckCapturePattern(const std::string& pattern, bool& numbered, std::string& error) {
  if (pattern.empty()) {
    error = "the capture name is empty";
    return false;
  }
  FIELD field;
  if (!FindField(pattern, field, error))
    return false;
  // Set on success alone; after a failure the caller's flag keeps its old value.
  numbered = field.at != std::string::npos;
  return true;
}

std::string CaptureFileName(const std::string& pattern, uint64_t frame) {
  FIELD field;
  std::string ignored;
  FindField(pattern, field, ignored);
  std::string number = std::to_string(frame);
  // Pads on the left and never cuts: with "%05d" frame 42 gives 00042, while 1234567 stays whole.
  if (static_cast<int>(number.size()) < field.width)
    number.insert(0, static_cast<size_t>(field.width) - number.size(), field.zeros ? '0' : ' ');
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i == field.at) {
      name += number;
      // One less than the field's length, because the loop adds the last step.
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
  // Stretches the axis along which pixels are longer, so no row or column is dropped. With across
  // = 5 and down = 6, 200 rows become 240.
  if (squarePixels && down > across)
    outHeight = static_cast<int>(static_cast<int64_t>(picture.height) * down / across);
  else if (squarePixels && across > down)
    outWidth = static_cast<int>(static_cast<int64_t>(picture.width) * across / down);

  uint8_t colours[768];
  for (int i = 0; i < 256; ++i)
    picture.ColorOf(static_cast<uint8_t>(i), colours + 3 * i);
  // One buffer serves all rows: each call of png.row overwrites it, so a returned pointer holds
  // its row until the next call.
  std::vector<uint8_t> row(static_cast<size_t>(outWidth));
  PNGPICTURE png;
  png.width = outWidth;
  png.height = outHeight;
  png.palette = colours;
  png.row = [&](int y) {
    // Picks the nearest source row at or above the scaled position. With 200 rows stretched to
    // 240, output row 239 gives 199, so the index stays below picture.height.
    int sourceY = static_cast<int>(static_cast<int64_t>(y) * picture.height / outHeight);
    const uint8_t* source = picture.pixels.data() + static_cast<size_t>(sourceY) * picture.width;
    for (int x = 0; x < outWidth; ++x)
      row[x] = source[static_cast<int64_t>(x) * picture.width / outWidth];
    return row.data();
  };
  // Pixels per unit: a pixel across:down wide is down:across in density.
  png.pixelsPerUnitX = squarePixels ? 1 : static_cast<uint32_t>(down);
  png.pixelsPerUnitY = squarePixels ? 1 : static_cast<uint32_t>(across);
  std::string encoder;
  error = FILEREPLACE::Write(fileName, [&](FILE* file) { return PNGWRITER::Write(file, png, encoder); });
  // The encoder's reason is added just to the general write message for this file; other errors
  // from FILEREPLACE stay as they are. An empty error means success.
  if (error == "cannot write " + fileName && !encoder.empty())
    error += ": " + encoder;
  return error.empty();
}
