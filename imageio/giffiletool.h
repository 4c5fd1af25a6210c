// GIFFILETOOL: reads the first image of a GIF file (87a or 89a, global and
// local colour tables, interlaced or not) with its own LZW decoder, and writes
// one image as an 87a file with a 256-entry table and its own LZW encoder.
#pragma once

#include <cstdint>

#include "imageio/imagefiletool.h"
class PALETTESTAGE;

class GIFFILETOOL : public IMAGEFILETOOL {
public:
  struct SCREENDESCRIPTOR {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t flags = 0;
    uint8_t background = 0;
    uint8_t aspect = 0;
    int IsGCT() const { return (flags & 0x80) != 0; }
    int NumColors() const { return IsGCT() ? 1 << ((flags & 7) + 1) : 0; }
  };
  struct IMAGEDESCRIPTOR {
    uint8_t separator = 0;
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t flags = 0;
    int IsLCT() const { return (flags & 0x80) != 0; }
    int IsInterlaced() const { return (flags & 0x40) != 0; }
    int NumColors() const { return IsLCT() ? 1 << ((flags & 7) + 1) : 0; }
  };

  static constexpr int TABLE_SIZE = 5011;
  static constexpr int MAX_CODES = 4096; // 12-bit codes
  static constexpr int MAX_CODE_WIDTH = 12;
  static constexpr int MAX_MIN_CODE_SIZE = 11;
  static constexpr uint8_t IMAGE_SEPARATOR = 0x2C;
  static constexpr uint8_t EXTENSION_INTRODUCER = 0x21;
  static constexpr uint8_t TRAILER = 0x3B;

  explicit GIFFILETOOL(FILE* openFile) : IMAGEFILETOOL(openFile) {}
  ~GIFFILETOOL() override;
  GIFFILETOOL(const GIFFILETOOL&) = delete;
  GIFFILETOOL& operator=(const GIFFILETOOL&) = delete;

  int LoadImage(IMAGE* image, RGBPALETTE* palette) override;
  int SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) override;

  const char* GetSignature() const { return signature; }
  const SCREENDESCRIPTOR& GetScreenDescriptor() const { return screen; }
  const IMAGEDESCRIPTOR& GetImageDescriptor() const { return imageDescriptor; }
  int GetMinCodeSize() const { return initialCodeWidth - 1; }

  // Releases the five buffers.
  void DeInit();

protected:
  // Reading.
  int ReadHeader();
  int ReadScrDSC();
  int ReadGCT(PALETTESTAGE* palette);
  int ReadImgDSC();
  int ReadLCT(PALETTESTAGE* palette);
  int ReadImage(IMAGE* image, PALETTESTAGE* palette);
  int Decode(IMAGE* image);
  int ReadRow(IMAGE* image, int row);

  // The decoder.
  int GetCodeSize();
  int InitDecoding();
  void ClearTable();
  int GetCode();
  int GetByte();
  int PushCode(int value);
  int PopCode();
  int GetFirstCh() const;
  int FindStr(int code) const;
  void AddNewString(int prefix, int byte);

  // Writing.
  int WriteHeader();
  int WriteScrDSC(int width, int height);
  int WriteGCT(RGBPALETTE* palette);
  int WriteImgDSC(int width, int height);
  int WriteImage(IMAGE* image, int x, int y, int width, int height);
  int Encode(IMAGE* image, int x, int y, int width, int height);
  void WriteRow(IMAGE* image, int x, int row, int width, int first);

  // The encoder.
  int InitEncoding();
  void InitTable();
  int FindStr(int prefix, int byte);
  void AddNewString(int prefix, int byte, int slot);
  int PutCodeSize();
  void PutCode(int code);
  void PutByte();
  int FlushAll();

private:
  int AllocateBuffers();
  // Skips one extension block after its 21h: the label and its sub-blocks.
  int SkipExtension();
  // The first code after a clear: clear codes repeat, the end code ends the
  // data, anything else must be a root code.
  int ReadFirstCode();
  // Pushes the string of a defined code, last byte first.
  int PushString(int code);
  void FillRest(uint8_t* pixels, int from);

  char signature[7] = {};
  SCREENDESCRIPTOR screen;
  IMAGEDESCRIPTOR imageDescriptor;
  int16_t* codeTable = nullptr;
  int16_t* prefixTable = nullptr;
  int16_t* suffixTable = nullptr;
  int16_t* stack = nullptr;
  uint8_t* subBlock = nullptr;
  int stackCount = 0;
  int codeWidth = 0;
  int initialCodeWidth = 0;
  int nextCode = 0;
  int codeLimit = 0;
  int currentCode = 0;
  int oldCode = 0;
  int firstByte = 0;
  int rootCount = 0;
  int clearCode = 0;
  int endCode = 0;
  int subBlockLength = 0;
  int subBlockPosition = 0;
  int bitBuffer = 0;
  int bitMask = 0;
  // The data ended (end code, 00h terminator or end of the file), or was
  // found broken (a code not yet defined, a stack that would overflow).
  int dataEnded = 0;
  int dataBroken = 0;
  int writeFailed = 0;
};
