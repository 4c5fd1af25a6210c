// Fuzz target of the image and palette file readers: the input is loaded as
// whatever its first bytes say; a picture that loads must come back the same
// after a save and a load in its own format.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/imagefiletool.h"
#include "platform/globals.h"

namespace {

int Load(FILE* file, IMAGE* image, RGBPALETTE* palette) {
  IMAGEFILETOOL* tool = IMAGEFILETOOL::Create(grafix.GetImageFileType(file), file);
  int loaded = tool != nullptr && tool->LoadImage(image, palette);
  delete tool;
  return loaded;
}

void CheckRoundTrip(int type, IMAGE& image, RGBPALETTE& palette) {
  FILE* file = std::tmpfile();
  if (file == nullptr)
    return;
  IMAGEFILETOOL* tool = IMAGEFILETOOL::Create(type, file);
  int width = image.GetWidth(), height = image.GetHeight();
  int saved = tool->SaveImage(&image, 0, 0, width, height, &palette);
  delete tool;
  IMAGE back;
  RGBPALETTE backPalette;
  if (saved && (!Load(file, &back, &backPalette) || back.GetWidth() != width || back.GetHeight() != height)) {
    std::fprintf(stderr, "a saved picture did not load back\n");
    std::abort();
  }
  for (int y = 0; saved && y < height; ++y)
    if (std::memcmp(image.SetOffset(0, y), back.SetOffset(0, y), static_cast<size_t>(width)) != 0) {
      std::fprintf(stderr, "a saved picture came back different\n");
      std::abort();
    }
  std::fclose(file);
}

void LoadAsPalette(const uint8_t* data, size_t size) {
  static std::string path = "/tmp/corv-fuzz-palette-" + std::to_string(getpid());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  RGBPALETTE palette;
  grafix.LoadPalette(path.c_str(), &palette);
  std::remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 4 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "JASC", 4) == 0)) {
    LoadAsPalette(data, size);
    return 0;
  }
  FILE* file =
      fmemopen(const_cast<uint8_t*>(size > 0 ? data : reinterpret_cast<const uint8_t*>("")), size, "rb");
  if (file == nullptr)
    return 0;
  IMAGE image;
  RGBPALETTE palette;
  std::memset(palette.GetEntry(), 0, 768);
  int type = grafix.GetImageFileType(file);
  int loaded = Load(file, &image, &palette);
  std::fclose(file);
  // Large pictures are left out of the round trip to keep every input quick.
  if (loaded && int64_t{image.GetWidth()} * image.GetHeight() <= 1 << 20)
    CheckRoundTrip(type, image, palette);
  return 0;
}
