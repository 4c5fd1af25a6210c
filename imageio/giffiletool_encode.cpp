// GIFFILETOOL: writing one image as an 87a file with the LZW encoder.
#include <cstring>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/giffiletool.h"
#include "platform/globals.h"

// The image sizes must fit the 16-bit fields of both descriptors. PutByte can't return an error,
// so it sets writeFailed, which is cleared here and tested at the end of Encode.
int GIFFILETOOL::SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) {
  if (image == nullptr || !IsRectInside(image, x, y, width, height) || width > 65535 || height > 65535)
    return 0;
  writeFailed = 0;
  if (!WriteHeader() || !WriteScrDSC(width, height) || !WriteGCT(palette))
    return 0;
  if (!WriteImage(image, x, y, width, height))
    return 0;
  uint8_t trailer = TRAILER;
  return fileSystem.Write(file, &trailer, 1);
}

int GIFFILETOOL::WriteHeader() {
  std::memcpy(signature, "GIF87a", 7);
  if (fileSystem.Seek(file, 0, 0) != 0)
    return 0;
  return fileSystem.Write(file, signature, 6);
}

int GIFFILETOOL::WriteScrDSC(int width, int height) {
  screen.width = static_cast<uint16_t>(width);
  screen.height = static_cast<uint16_t>(height);
  screen.flags = 0xF7; // a global table of 256 entries, 8-bit colour, unsorted
  screen.background = 0;
  screen.aspect = 0;
  uint8_t bytes[7];
  le::Put16(bytes, screen.width);
  le::Put16(bytes + 2, screen.height);
  bytes[4] = screen.flags;
  bytes[5] = screen.background;
  bytes[6] = screen.aspect;
  return fileSystem.Write(file, bytes, sizeof(bytes));
}

// Without a palette the save fails, though the header and the screen descriptor are already in the
// file by then.
int GIFFILETOOL::WriteGCT(RGBPALETTE* palette) {
  if (palette == nullptr)
    return 0;
  return fileSystem.Write(file, palette->GetEntry(), 768);
}

int GIFFILETOOL::WriteImgDSC(int width, int height) {
  imageDescriptor = IMAGEDESCRIPTOR();
  imageDescriptor.separator = IMAGE_SEPARATOR;
  imageDescriptor.width = static_cast<uint16_t>(width);
  imageDescriptor.height = static_cast<uint16_t>(height);
  // Bits 80h and 40h are clear: no local table and rows in plain order. Left and top stay 0, so
  // the saved rectangle starts at the corner of the new screen wherever it lay in the image.
  imageDescriptor.flags = 0x07;
  uint8_t bytes[10];
  bytes[0] = imageDescriptor.separator;
  le::Put16(bytes + 1, imageDescriptor.left);
  le::Put16(bytes + 3, imageDescriptor.top);
  le::Put16(bytes + 5, imageDescriptor.width);
  le::Put16(bytes + 7, imageDescriptor.height);
  bytes[9] = imageDescriptor.flags;
  return fileSystem.Write(file, bytes, sizeof(bytes));
}

int GIFFILETOOL::WriteImage(IMAGE* image, int x, int y, int width, int height) {
  if (!WriteImgDSC(width, height) || !Encode(image, x, y, width, height))
    return 0;
  uint8_t terminator = 0;
  return fileSystem.Write(file, &terminator, 1);
}

// Writes the code size byte and the sub-blocks, but not the terminator, which the caller adds. At
// least one pixel is needed, since the first one starts currentCode.
int GIFFILETOOL::Encode(IMAGE* image, int x, int y, int width, int height) {
  initialCodeWidth = codeWidth = 9;
  rootCount = clearCode = 256;
  endCode = 257;
  nextCode = 258;
  codeLimit = 512;
  if (!PutCodeSize() || !InitEncoding())
    return 0;
  subBlockPosition = 0;
  bitMask = 1;
  bitBuffer = 0;
  PutCode(clearCode);
  for (int row = y; row < y + height; ++row)
    WriteRow(image, x, row, width, row == y);
  // The string matched last has not been put out yet; without this the final pixels would be lost.
  PutCode(currentCode);
  PutCode(endCode);
  return FlushAll() && !writeFailed;
}

int GIFFILETOOL::PutCodeSize() {
  uint8_t size = 8;
  return fileSystem.Write(file, &size, 1);
}

int GIFFILETOOL::InitEncoding() {
  if (!AllocateBuffers())
    return 0;
  InitTable();
  return 1;
}

// Here the tables are a hash table: codeTable holds the code stored in a slot, and -1 marks the
// slot free. The decoder indexes its tables by the code itself.
void GIFFILETOOL::InitTable() {
  for (int i = 0; i < TABLE_SIZE; ++i) {
    codeTable[i] = -1;
    prefixTable[i] = -1;
    suffixTable[i] = -1;
  }
  codeWidth = initialCodeWidth;
  nextCode = rootCount + 2;
  codeLimit = 1 << codeWidth;
}

// currentCode is the code of the string matched so far; it carries over
// from row to row, and the image's first pixel starts it.
void GIFFILETOOL::WriteRow(IMAGE* image, int x, int row, int width, int first) {
  const uint8_t* pixel = image->SetOffset(x, row);
  int i = 0;
  if (first)
    currentCode = pixel[i++];
  // Extends the match while the longer string is known. A row 7 7 7 7 puts out 7 and stores 258 =
  // 7 7, then matches 258, puts it out and stores 259, leaving 7 pending.
  for (; i < width; ++i) {
    int c = pixel[i];
    int slot = FindStr(currentCode, c);
    if (codeTable[slot] != -1) {
      currentCode = codeTable[slot];
      continue;
    }
    int stored = nextCode;
    AddNewString(currentCode, c, slot);
    PutCode(currentCode);
    currentCode = c;
    // The decoder stores each string one code later, so when 512 is stored here it has just stored
    // 511, and both go to 10 bits.
    if (stored >= codeLimit) {
      if (codeWidth >= MAX_CODE_WIDTH) {
        // The clear code must go out at the old 12-bit width, before InitTable returns to 9. The
        // pending pixel in currentCode is a root, so it stays valid.
        PutCode(clearCode);
        InitTable();
      } else {
        ++codeWidth;
        codeLimit <<= 1;
      }
    }
  }
}

// Returns the slot that holds the string or a free one for it; the caller tells them apart by
// codeTable. Prefix 258 with byte 7 starts at 258 ^ 112 = 370 with step 3726, then tries 740 and
// 1109.
int GIFFILETOOL::FindStr(int prefix, int byte) {
  int slot = prefix ^ (byte << 4);
  int step = slot == 0 ? 1 : MAX_CODES - slot;
  // The table never holds more than 4096 - 258 strings, so an empty slot
  // exists; should the probe sequence miss every one, a plain scan finds
  // the same slot for the same string every time.
  for (int probes = 0; codeTable[slot] != -1 && (prefixTable[slot] != prefix || suffixTable[slot] != byte);
       ++probes) {
    if (probes >= 2 * MAX_CODES) {
      for (slot = 0; codeTable[slot] != -1 && (prefixTable[slot] != prefix || suffixTable[slot] != byte);)
        ++slot;
      break;
    }
    slot -= step;
    if (slot < 0) {
      // The step grows with each wrap and can pass 4096, so one addition may not be enough.
      while (slot < 0)
        slot += MAX_CODES;
      ++step;
    }
  }
  return slot;
}

void GIFFILETOOL::AddNewString(int prefix, int byte, int slot) {
  codeTable[slot] = static_cast<int16_t>(nextCode++);
  prefixTable[slot] = static_cast<int16_t>(prefix);
  suffixTable[slot] = static_cast<int16_t>(byte);
}

// Packs the lowest bit first, as GetCode reads it: 256 in 9 bits fills one byte with 00h and sets
// bit 0 of the next.
void GIFFILETOOL::PutCode(int code) {
  for (int i = 0; i < codeWidth; ++i) {
    if ((code >> i) & 1)
      bitBuffer |= bitMask;
    bitMask <<= 1;
    if (bitMask > 0x80)
      PutByte();
  }
}

// subBlockPosition counts the bytes collected for the next sub-block.
void GIFFILETOOL::PutByte() {
  // Byte 0 is kept for the length, so a full sub-block goes out as 256 bytes in one write.
  subBlock[1 + subBlockPosition++] = static_cast<uint8_t>(bitBuffer);
  bitBuffer = 0;
  bitMask = 1;
  if (subBlockPosition == 255) {
    subBlock[0] = 255;
    if (!fileSystem.Write(file, subBlock, 256))
      writeFailed = 1;
    subBlockPosition = 0;
  }
}

int GIFFILETOOL::FlushAll() {
  // A mask other than 1 means a partly filled byte; its unused high bits are 0.
  if (bitMask != 1)
    PutByte();
  // After a full last sub-block nothing is left: no empty block is written
  // before the terminator.
  if (subBlockPosition > 0) {
    subBlock[0] = static_cast<uint8_t>(subBlockPosition);
    if (!fileSystem.Write(file, subBlock, static_cast<size_t>(subBlockPosition + 1)))
      return 0;
  }
  return 1;
}
