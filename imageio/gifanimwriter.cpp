// GIFANIMWRITER: the 89a screen, the looping extension, and per frame its
// control extension (delay, drawn over the previous frame), the changed
// rectangle and, when needed, its own colour table.
#include "imageio/gifanimwriter.h"

#include <algorithm>
#include <cstring>

namespace {

void PutWord(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

bool GIFANIMWRITER::Put(const void* bytes, size_t n) {
  if (!failed && std::fwrite(bytes, 1, n, file) != n)
    failed = true;
  return !failed;
}

bool GIFANIMWRITER::Start(FILE* openFile, int w, int h) {
  file = openFile;
  width = w;
  height = h;
  frames = 0;
  failed = file == nullptr || w <= 0 || h <= 0 || w > 65535 || h > 65535 ||
           !canvas.Create(IMAGE_FORMAT_8BIT, w, h);
  previous.assign(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0), 0);
  previousRgb.assign(768, 0);
  return !failed;
}

bool GIFANIMWRITER::ChangedRect(const uint8_t* before, const uint8_t* beforeRgb, const uint8_t* pixels,
                                const uint8_t* rgb, int w, int h, int rect[4]) {
  // Which index pairs show different colours: the palettes decide, so the
  // pixels are compared once each.
  const bool samePalette = std::memcmp(beforeRgb, rgb, 768) == 0;
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* b = before + static_cast<size_t>(y) * w;
    const uint8_t* p = pixels + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (b[x] == p[x] && samePalette)
        continue;
      if (std::memcmp(beforeRgb + 3 * b[x], rgb + 3 * p[x], 3) == 0)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0)
    return false;
  rect[0] = left;
  rect[1] = top;
  rect[2] = right - left + 1;
  rect[3] = bottom - top + 1;
  return true;
}

bool GIFANIMWRITER::AddFrame(const uint8_t* pixels, const uint8_t* rgb, int delayCs) {
  if (failed || file == nullptr)
    return false;
  const size_t count = static_cast<size_t>(width) * height;
  if (frames == 0) {
    globalRgb.assign(rgb, rgb + 768);
    uint8_t screen[13] = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(screen + 6, width);
    PutWord(screen + 8, height);
    screen[10] = 0xF7; // a global table of 256 entries, 8-bit colour
    Put(screen, sizeof screen);
    Put(rgb, 768);
    // Loops forever.
    static const uint8_t loop[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                     'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
    Put(loop, sizeof loop);
  }
  int rect[4] = {0, 0, width, height};
  // An unchanged frame still takes its place and its time: one pixel.
  if (frames > 0 && !ChangedRect(previous.data(), previousRgb.data(), pixels, rgb, width, height, rect)) {
    rect[2] = 1;
    rect[3] = 1;
  }
  const bool local = std::memcmp(globalRgb.data(), rgb, 768) != 0;
  // Control: drawn over what is there (disposal 1), no transparent colour.
  uint8_t control[8] = {0x21, 0xF9, 4, 0x04, 0, 0, 0, 0};
  PutWord(control + 4, std::clamp(delayCs, 0, 65535));
  uint8_t descriptor[10] = {IMAGE_SEPARATOR};
  PutWord(descriptor + 1, rect[0]);
  PutWord(descriptor + 3, rect[1]);
  PutWord(descriptor + 5, rect[2]);
  PutWord(descriptor + 7, rect[3]);
  descriptor[9] = local ? 0x87 : 0x00;
  Put(control, sizeof control);
  Put(descriptor, sizeof descriptor);
  if (local)
    Put(rgb, 768);
  for (int y = rect[1]; y < rect[1] + rect[3]; ++y)
    std::memcpy(canvas.SetOffset(0, y), pixels + static_cast<size_t>(y) * width, static_cast<size_t>(width));
  if (failed || !Encode(&canvas, rect[0], rect[1], rect[2], rect[3])) {
    failed = true;
    return false;
  }
  static const uint8_t terminator = 0;
  Put(&terminator, 1);
  std::memcpy(previous.data(), pixels, count);
  std::memcpy(previousRgb.data(), rgb, 768);
  ++frames;
  return !failed;
}

bool GIFANIMWRITER::Finish() {
  static const uint8_t trailer = TRAILER;
  if (file == nullptr || frames == 0)
    return false;
  Put(&trailer, 1);
  failed = failed || std::fflush(file) != 0;
  return !failed;
}
