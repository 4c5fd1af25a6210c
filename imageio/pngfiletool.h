// PNGFILETOOL: PNG files for sharing pictures and reading screen captures
// back. Writes paletted 8-bit files; reads paletted files of any depth, and
// grey or colour files whose pixels use at most 256 colours.
#pragma once

#include <string>

#include "imageio/imagefiletool.h"

class PNGFILETOOL : public IMAGEFILETOOL {
public:
  explicit PNGFILETOOL(FILE* openFile) : IMAGEFILETOOL(openFile) {}
  ~PNGFILETOOL() override = default;

  // Whether the open file starts with the PNG signature (read from the start).
  static int IsPNG(FILE* file);

  int LoadImage(IMAGE* image, RGBPALETTE* palette) override;
  int SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) override;

  // Why the last load or save failed.
  const std::string& GetError() const { return error; }
  // What the last load read: "paletted", "grey" or "colour", and the bits per sample.
  const std::string& GetKind() const { return kind; }
  int GetBitDepth() const { return bitDepth; }
  // Palette entries the file defined (grey and colour files: those made for it).
  int GetPaletteEntries() const { return paletteEntries; }

private:
  std::string error;
  std::string kind;
  int bitDepth = 0;
  int paletteEntries = 0;
};
