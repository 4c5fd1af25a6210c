// TRUECOLORIMAGE: a picture of today's programs (PNG, JPEG, 24- and 32-bit
// BMP) decoded to 8-bit red, green, blue and alpha, for the colour reducer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class IMAGE;
class RGBPALETTE;

enum class TRUECOLORKIND { NONE, PNG, JPEG, BMP };

class TRUECOLORIMAGE {
public:
  // The kind the open file's first bytes announce (read from the start).
  // BMP only for 24- and 32-bit files: the others belong to the BMP tool.
  static TRUECOLORKIND Detect(FILE* file);
  static const char* KindName(TRUECOLORKIND kind);

  // Decodes the whole open file; 1 on success, otherwise 0 with the reason in
  // GetError() and no pixels.
  int Load(FILE* file);
  // An 8-bit image with its palette, taken over as it is: for reducing a
  // picture of the system's own formats to fewer colours.
  int SetFromIndexed(IMAGE* image, const RGBPALETTE* palette);
  // Pixels made elsewhere, 4 bytes each as GetPixels gives them.
  void SetPixels(int w, int h, std::vector<uint8_t> rgba);

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  TRUECOLORKIND GetKind() const { return kind; }
  // Rows top first, 4 bytes a pixel: red, green, blue, alpha.
  const std::vector<uint8_t>& GetPixels() const { return pixels; }
  // What the file is: "PNG, RGB, 8 bits", "JPEG, progressive, 3 components"...
  const std::string& GetDescription() const { return description; }
  const std::string& GetError() const { return error; }

private:
  int LoadPNG(FILE* file);
  int LoadJPEG(FILE* file);
  int LoadBMP(FILE* file);
  // Checks and keeps the size, and makes room for the pixels.
  int SetSize(int64_t w, int64_t h);
  int Fail(const std::string& reason);

  int width = 0;
  int height = 0;
  TRUECOLORKIND kind = TRUECOLORKIND::NONE;
  std::vector<uint8_t> pixels;
  std::string description;
  std::string error;
};
