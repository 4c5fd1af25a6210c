// Fuzz target of the PNG readers: the paletted-picture reader of the tools
// (PNGFILETOOL) and the true-colour path of the image dispatch. A picture
// that loads is whole, and written through the one PNG writer it reads back
// with the same indices and palette.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/inputfile.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/pngfiletool.h"
#include "imageio/pngwriter.h"
#include "platform/globals.h"

namespace {

// Loads with PNGFILETOOL; 0 when the file does not load.
int LoadPng(const char* path, IMAGE& image, RGBPALETTE& palette) {
  FILE* file = fileSystem.Open(path, FILE_BINARY);
  if (file == nullptr)
    return 0;
  PNGFILETOOL tool(file);
  int loaded = 0;
  if (PNGFILETOOL::IsPNG(file)) {
    loaded = tool.LoadImage(&image, &palette);
    Require(loaded != 0 || !tool.GetError().empty(), "a refused PNG file without a reason");
  }
  fileSystem.Close(file);
  return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteInputFile(data, size);
  IMAGE image;
  RGBPALETTE palette;
  std::memset(palette.GetEntry(), 0, PALETTE_BYTES);
  if (LoadPng(path, image, palette)) {
    Require(image.IsCreated() && image.GetWidth() > 0 && image.GetHeight() > 0,
            "a loaded picture without pixels");
    std::string error;
    Require(PNGWRITER::Save(SavePath(), &image, &palette, error), "a loaded picture cannot be written");
    IMAGE again;
    RGBPALETTE againPalette;
    Require(LoadPng(SavePath().c_str(), again, againPalette) != 0, "a written picture does not read back");
    Require(again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight(),
            "the size changed on the way");
    for (int y = 0; y < image.GetHeight(); ++y)
      Require(std::memcmp(again.SetOffset(0, y), image.SetOffset(0, y),
                          static_cast<size_t>(image.GetWidth())) == 0,
              "the pixels changed on the way");
    Require(std::memcmp(againPalette.GetEntry(), palette.GetEntry(), PALETTE_BYTES) == 0,
            "the palette changed on the way");
  }
  IMAGE dispatched;
  RGBPALETTE dispatchedPalette;
  const int loaded = grafix.LoadImage(path, &dispatched, &dispatchedPalette);
  Require((loaded != 0) == (dispatched.IsCreated() != 0), "a load's result and its picture disagree");
  return 0;
}
