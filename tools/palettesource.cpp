// Palette sources: the built-in palettes and the file kinds the tools read.
#include "tools/palettesource.h"

#include <cstdio>
#include <cstring>

#include "graphics/colortable.h"
#include "graphics/grafix.h"
#include "graphics/image.h"
#include "imageio/pngfiletool.h"
#include "platform/filereason.h"
#include "platform/globals.h"

namespace {

// Turns a source string into a palette. A name behind the prefix is computed in memory; anything
// else is opened once and probed by content. A PNG is decoded from that open handle, while the
// other kinds are loaded by name after it is closed.
constexpr char kBuiltinPrefix[] = "builtin:";

// Entry 0 is black, so every ramp darkens toward a true black; the last entry
// of each ramp is its pure hue (the ramp's own rounding stops just short).
void MakeRamps(RGBPALETTE& palette) {
  const RGBCOLOR hues[8] = {{255, 255, 255}, {255, 0, 0},   {255, 128, 0}, {255, 255, 0},
                            {0, 255, 0},     {0, 255, 255}, {0, 0, 255},   {255, 0, 255}};
  palette.SetColorScale(hues[0], 0, 31, 0.0f, 100.0f);
  // These ramps start one step up, at 100 / 32 = 3.125 percent, so only the first ramp spends an
  // entry on 0 percent. Red, k = 1, fills entries 32 to 63.
  for (int k = 1; k < 8; ++k)
    palette.SetColorScale(hues[k], 32 * k, 32 * k + 31, 100.0f / 32.0f, 100.0f);
  for (int k = 0; k < 8; ++k)
    palette.SetEntry(32 * k + 31, hues[k]);
}

} // namespace

std::vector<std::string> BuiltinPaletteNames() {
  return {"ramps", "grey"};
}

// The match is exact and case-sensitive, and an unknown name leaves the palette untouched.
// BuiltinPaletteNames repeats these names by hand, so change both together.
int MakeBuiltinPalette(const std::string& name, RGBPALETTE& palette) {
  if (name == "ramps") {
    MakeRamps(palette);
    return 1;
  }
  if (name == "grey") {
    palette.SetColorScale(RGBCOLOR{255, 255, 255}, 0, 255, 0.0f, 100.0f);
    return 1;
  }
  return 0;
}

int LoadPaletteSource(const std::string& source, RGBPALETTE& palette, std::string& error) {
  // Searching from position 0 only makes rfind a plain prefix test. "builtin:grey" leaves "grey";
  // a bare "builtin:" leaves an empty name, which is refused.
  if (source.rfind(kBuiltinPrefix, 0) == 0) {
    std::string name = source.substr(std::strlen(kBuiltinPrefix));
    if (MakeBuiltinPalette(name, palette))
      return 1;
    error = "no built-in palette \"" + name + "\"";
    return 0;
  }
  FILE* file = fileSystem.Open(source.c_str(), FILE_BINARY);
  if (file == nullptr) {
    error = source + ": " + FileOpenProblem(source);
    return 0;
  }
  char magic[8] = {};
  size_t got = std::fread(magic, 1, sizeof(magic), file);
  // Both probes need the open handle, so the picture type is kept for the last test, after the
  // close.
  int imageType = grafix.GetImageFileType(file);
  int png = PNGFILETOOL::IsPNG(file);
  if (png) {
    IMAGE image;
    PNGFILETOOL tool(file);
    RGBPALETTE loaded;
    if (tool.LoadImage(&image, &loaded))
      palette = loaded;
    else
      error = source + ": " + tool.GetError();
  }
  fileSystem.Close(file);
  if (png)
    return error.empty();
  if (got == sizeof(magic) && std::memcmp(magic, "coltable", 8) == 0) {
    COLORTABLE table;
    if (!table.Load(source.c_str())) {
      error = source + " is a damaged colour-table file";
      return 0;
    }
    palette = *table.GetPalette();
    return 1;
  }
  // Only four bytes are compared for RIFF, because the next four hold the file's length.
  if (got == sizeof(magic) &&
      (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "JASC-PAL", 8) == 0)) {
    if (grafix.LoadPalette(source.c_str(), &palette))
      return 1;
    error = source + " is a damaged palette file";
    return 0;
  }
  if (imageType != IMAGEFILE_UNKNOWN) {
    // Entries the picture leaves out are black.
    IMAGE image;
    RGBPALETTE loaded;
    std::memset(loaded.GetEntry(), 0, PALETTE_BYTES);
    if (!grafix.LoadImage(source.c_str(), &image, &loaded)) {
      error = source + " is a damaged or unsupported picture";
      return 0;
    }
    // Loading into a local first keeps the caller's palette unchanged when the picture fails.
    palette = loaded;
    return 1;
  }
  error = source + " is not a palette source (a colour-table file, a RIFF or JASC palette, a BMP, PCX, "
                   "GIF or PNG picture, or builtin:NAME)";
  return 0;
}
