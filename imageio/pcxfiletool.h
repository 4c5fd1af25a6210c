// PCXFILETOOL: reads run-length encoded PCX files of 256 colours (8 bits in
// one plane), of 2 to 16 colours in 1 to 4 bit planes and of 4 or 16 colours
// packed 2 or 4 bits to the byte; writes 256-colour files.
#pragma once

#include <cstdint>

#include "imageio/imagefiletool.h"

class PALETTESTAGE;

class PCXFILETOOL : public IMAGEFILETOOL {
public:
  static constexpr int HEADER_SIZE = 128;
  static constexpr uint8_t MANUFACTURER = 10;
  static constexpr uint8_t PALETTE_MARKER = 0x0C;
  static constexpr int RUN_MARK = 0xC0; // bytes from here on are repeat counts
  static constexpr int MAX_RUN = 63;

  explicit PCXFILETOOL(FILE* openFile) : IMAGEFILETOOL(openFile) {}
  ~PCXFILETOOL() override;
  PCXFILETOOL(const PCXFILETOOL&) = delete;
  PCXFILETOOL& operator=(const PCXFILETOOL&) = delete;

  int LoadImage(IMAGE* image, RGBPALETTE* palette) override;
  int SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) override;

  // The header as it stands in the file, and its fields.
  const uint8_t* GetHeader() const { return header; }
  int GetBitsPerPixel() const { return header[3]; }
  int GetPlanes() const { return header[65]; }
  int GetBytesPerLine() const { return le::Get16(header + 66); }
  // xmax - xmin + 1 and ymax - ymin + 1, the window's coordinates signed.
  int GetWidth() const;
  int GetHeight() const;

  // Run-length code of one row of pixels as it is written (padding byte
  // for odd widths included); returns the number of bytes put in `out`,
  // which holds at least 2 * count + 1 bytes.
  static int EncodeRow(const uint8_t* pixels, int count, int bytesPerLine, uint8_t* out);

protected:
  int ReadHeader();
  int ReadImage(IMAGE* image);
  int ReadImageRow2(IMAGE* image, int row);
  int ReadImageRow4(IMAGE* image, int row);
  int ReadImageRow16(IMAGE* image, int row);
  int ReadImageRow256(IMAGE* image, int row);
  int ReadPalette(PALETTESTAGE* palette);
  int WriteHeader(int width, int height);
  int WriteImage(IMAGE* image, int x, int y, int width, int height);
  int WriteImageRow256(IMAGE* image, int x, int row, int width);
  int WritePalette(RGBPALETTE* palette);

private:
  enum class LAYOUT { NONE, BYTES, PLANES, PACKED };
  // Which reader fits the header, and whether its lines are long enough for
  // the width; files that fit none are refused before the image is made.
  LAYOUT GetLayout() const;
  // Decodes runs until `count` bytes are produced; bytes from `keep` on are
  // counted but not stored. The end of the file fails the line.
  int DecodeLine(uint8_t* target, int64_t count, int64_t keep);
  int ReadImageRowPlanes(IMAGE* image, int row, int planes);
  int ReadImageRowPacked(IMAGE* image, int row);
  void ReleaseDecodeBuffer();

  uint8_t header[HEADER_SIZE] = {};
  uint8_t* decodeBuffer = nullptr;
  uint8_t* encodeBuffer = nullptr;
};
