// BMPFILETOOL: reads bitmaps of 1, 4 and 8 bits per pixel (uncompressed or
// run-length encoded, bottom-up or top-down, any info header from the 12-byte
// one on) and writes 8-bit uncompressed bitmaps with 40-byte info headers.
#pragma once

#include <cstdint>

#include "imageio/imagefiletool.h"

class PALETTESTAGE;

class BMPFILETOOL : public IMAGEFILETOOL {
public:
  struct FILEHEADER {
    uint16_t signature = 0; // "BM"
    uint32_t fileSize = 0;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint32_t dataOffset = 0; // where the pixel rows start
  };
  struct INFOHEADER {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0; // negative for rows stored top row first
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
  };

  static constexpr uint16_t SIGNATURE = 0x4D42;
  static constexpr int FILE_HEADER_SIZE = 14;
  static constexpr int INFO_HEADER_SIZE = 40;
  static constexpr int32_t BMP_PELS_PER_METER = 2835; // 72 dots per inch, written in every file
  static constexpr int CORE_HEADER_SIZE = 12;         // the oldest form: 16-bit sizes, 3-byte colours
  static constexpr uint32_t WRITTEN_DATA_OFFSET = 14 + 40 + 1024;

  explicit BMPFILETOOL(FILE* openFile) : IMAGEFILETOOL(openFile) {}
  ~BMPFILETOOL() override;
  BMPFILETOOL(const BMPFILETOOL&) = delete;
  BMPFILETOOL& operator=(const BMPFILETOOL&) = delete;

  int LoadImage(IMAGE* image, RGBPALETTE* palette) override;
  int SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) override;

  const FILEHEADER& GetFileHeader() const { return fileHeader; }
  const INFOHEADER& GetInfoHeader() const { return infoHeader; }
  // Palette entries the last load took from the file (at most 256).
  int GetPaletteEntries() const { return paletteEntries; }

  // ((width * bits + 31) / 32) * 4: one file row with its padding.
  static int64_t GetRowLength(int64_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

protected:
  int ReadHeader();
  int ReadInfo();
  int ReadPalette(PALETTESTAGE* palette);
  int ReadImage(IMAGE* image);
  int ReadRowBW(IMAGE* image, int row);
  int ReadRow16(IMAGE* image, int row);
  int ReadRow256(IMAGE* image, int row);
  // Run-length data (RLE8 or RLE4) from the current position to its end mark.
  int ReadRunLengthImage(IMAGE* image);

  int WriteHeader();
  int WriteInfo(int width, int height);
  int WritePalette(RGBPALETTE* palette);
  int WriteImageRow(IMAGE* image, int x, int row, int width);
  int WriteImage(IMAGE* image, int x, int y, int width, int height);

private:
  void ReleaseRowBuffer();
  // Where the pixels start: the offset field when it points past the info
  // header and into the file, else right after the palette.
  int IsDataOffsetUsable() const;

  FILEHEADER fileHeader;
  INFOHEADER infoHeader;
  uint8_t* rowBuffer = nullptr;
  int32_t rowLength = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;

  int64_t fileSize = 0;
  int32_t infoSize = INFO_HEADER_SIZE; // bytes the info header takes in the file
  int paletteEntrySize = 4;            // 3 after a 12-byte header
  int topDown = 0;
  int64_t paletteEnd = 0;
  int paletteEntries = 0;
};
