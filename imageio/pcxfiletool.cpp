// PCXFILETOOL: loading and saving PCX files.
#include "imageio/pcxfiletool.h"

#include <cstring>
#include <new>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/palettestage.h"
#include "platform/globals.h"

PCXFILETOOL::~PCXFILETOOL() {
  ReleaseDecodeBuffer();
  delete[] encodeBuffer;
}

void PCXFILETOOL::ReleaseDecodeBuffer() {
  delete[] decodeBuffer;
  decodeBuffer = nullptr;
}

// The last column is part of the picture, hence the 1: corners 0 and 319 give 320. Reversed
// corners give zero or less, which IsSizeAcceptable refuses in LoadImage.
int PCXFILETOOL::GetWidth() const {
  return static_cast<int16_t>(le::Get16(header + 8)) - static_cast<int16_t>(le::Get16(header + 4)) + 1;
}

int PCXFILETOOL::GetHeight() const {
  return static_cast<int16_t>(le::Get16(header + 10)) - static_cast<int16_t>(le::Get16(header + 6)) + 1;
}

// Sorts the header by bits per pixel and planes. ReadImage relies on the result to choose a row
// reader and to know that a decoded line covers the width.
PCXFILETOOL::LAYOUT PCXFILETOOL::GetLayout() const {
  int bits = GetBitsPerPixel();
  int planes = GetPlanes();
  int64_t lineBits = int64_t{8} * GetBytesPerLine();
  LAYOUT layout = LAYOUT::NONE;
  if (bits == 8 && planes == 1)
    layout = LAYOUT::BYTES;
  else if (bits == 1 && planes >= 1 && planes <= 4)
    layout = LAYOUT::PLANES;
  else if ((bits == 2 || bits == 4) && planes == 1)
    layout = LAYOUT::PACKED;
  // Bytes per line counts one plane, so only the bits of one plane are compared: 640 pixels of 1
  // bit need 80 bytes however many planes there are. Without this check the row readers would
  // leave pixels unset or read past the decoded line.
  if (layout != LAYOUT::NONE && lineBits < int64_t{bits} * GetWidth())
    return LAYOUT::NONE;
  return layout;
}

// Header, size and layout are all checked before the image is created, so a refused file costs no
// pixel memory. After Create, a failure discards the image, and the palette is committed only once
// pixels and colours have both been read.
int PCXFILETOOL::LoadImage(IMAGE* image, RGBPALETTE* palette) {
  if (image == nullptr || !ReadHeader())
    return 0;
  if (!IsSizeAcceptable(GetWidth(), GetHeight()) || GetLayout() == LAYOUT::NONE)
    return 0;
  if (!image->Create(1, GetWidth(), GetHeight()))
    return 0;
  image->Clear(0);
  PALETTESTAGE stage(palette);
  // Without a palette the colour table is not read at all, so a file lacking one can still load
  // its pixels.
  if (!ReadImage(image) || !ReadPalette(palette != nullptr ? &stage : nullptr)) {
    DiscardImage(image);
    return 0;
  }
  stage.Commit();
  return 1;
}

int PCXFILETOOL::ReadHeader() {
  if (fileSystem.Seek(file, 0, 0) != 0 || !fileSystem.Read(file, header, HEADER_SIZE))
    return 0;
  return header[0] == MANUFACTURER;
}

int PCXFILETOOL::ReadImage(IMAGE* image) {
  if (fileSystem.Seek(file, HEADER_SIZE, 0) != 0)
    return 0;
  LAYOUT layout = GetLayout();
  int planes = GetPlanes();
  ReleaseDecodeBuffer();
  // Holds one row of all planes together. The extra byte per plane keeps the size above zero.
  decodeBuffer = new (std::nothrow) uint8_t[static_cast<size_t>(planes) * (GetBytesPerLine() + 1)];
  if (decodeBuffer == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  int height = image->GetHeight();
  int result = 1;
  for (int row = 0; row < height && result; ++row) {
    if (layout == LAYOUT::BYTES)
      result = ReadImageRow256(image, row);
    else if (layout == LAYOUT::PACKED)
      result = ReadImageRowPacked(image, row);
    else if (planes == 4)
      result = ReadImageRow16(image, row);
    else if (planes == 2)
      result = ReadImageRow4(image, row);
    else if (planes == 1)
      result = ReadImageRow2(image, row);
    else
      result = ReadImageRowPlanes(image, row, planes);
  }
  ReleaseDecodeBuffer();
  return result;
}

// `keep` must not exceed the space at the target, while `count` is what the file holds for the
// line. A 5-pixel row stored in 6 bytes is called with count 6 and keep 5, so the padding byte is
// consumed and the next row starts in the right place.
int PCXFILETOOL::DecodeLine(uint8_t* target, int64_t count, int64_t keep) {
  int64_t position = 0;
  while (position < count) {
    int value = fileSystem.GetCh(file);
    if (value < 0)
      return 0;
    int repeat = 1;
    if (value >= RUN_MARK) {
      // C5 07 gives five bytes of 7. C0 has a repeat of zero: its value byte is consumed and
      // nothing is produced.
      repeat = value - RUN_MARK;
      value = fileSystem.GetCh(file);
      if (value < 0)
        return 0;
    }
    // A run never spills into the next line: what passes its end is dropped.
    for (int i = 0; i < repeat && position < count; ++i, ++position)
      if (position < keep)
        target[position] = static_cast<uint8_t>(value);
  }
  return 1;
}

// One byte is one pixel here, so the row is decoded straight into the image, and `keep` stops the
// padding at the image's width.
int PCXFILETOOL::ReadImageRow256(IMAGE* image, int row) {
  return DecodeLine(image->SetOffset(0, row), GetBytesPerLine(), image->GetWidth());
}

int PCXFILETOOL::ReadImageRow2(IMAGE* image, int row) {
  return ReadImageRowPlanes(image, row, 1);
}
int PCXFILETOOL::ReadImageRow4(IMAGE* image, int row) {
  return ReadImageRowPlanes(image, row, 2);
}
int PCXFILETOOL::ReadImageRow16(IMAGE* image, int row) {
  return ReadImageRowPlanes(image, row, 4);
}

int PCXFILETOOL::ReadImageRowPlanes(IMAGE* image, int row, int planes) {
  int64_t bytesPerLine = GetBytesPerLine();
  int64_t total = bytesPerLine * planes;
  // The planes of a row are decoded as one stretch, so a run may cross from one plane into the
  // next.
  if (!DecodeLine(decodeBuffer, total, total))
    return 0;
  uint8_t* pixel = image->SetOffset(0, row);
  int width = image->GetWidth();
  for (int x = 0; x < width; ++x) {
    int value = 0;
    // Plane k supplies bit k of the colour index, leftmost pixel in the highest bit. Pixel 10 is
    // bit 5 of byte 1 in each plane; if it is set in planes 0 and 2 only, the index is 5.
    for (int k = 0; k < planes; ++k)
      value |= ((decodeBuffer[k * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << k;
    pixel[x] = static_cast<uint8_t>(value);
  }
  return 1;
}

int PCXFILETOOL::ReadImageRowPacked(IMAGE* image, int row) {
  int64_t bytesPerLine = GetBytesPerLine();
  if (!DecodeLine(decodeBuffer, bytesPerLine, bytesPerLine))
    return 0;
  int bits = GetBitsPerPixel();
  int perByte = 8 / bits;
  int mask = (1 << bits) - 1;
  uint8_t* pixel = image->SetOffset(0, row);
  int width = image->GetWidth();
  // The leftmost pixel sits in the highest bits. With 2 bits, pixel 5 is the second of four in
  // byte 1: shifted right by 4 and masked with 3.
  for (int x = 0; x < width; ++x)
    pixel[x] = static_cast<uint8_t>((decodeBuffer[x / perByte] >> (8 - bits * (x % perByte + 1))) & mask);
  return 1;
}

int PCXFILETOOL::ReadPalette(PALETTESTAGE* palette) {
  if (palette == nullptr)
    return 1;
  if (GetBitsPerPixel() >= 8) {
    // The table is the last 768 bytes; the 0Ch before it is not required.
    uint8_t entries[768];
    // The size check keeps the table from overlapping the header. The seek counts back from the
    // end, so the position after the pixel rows does not matter.
    if (fileSystem.GetSize(file) < HEADER_SIZE + 768 || fileSystem.Seek(file, -768, 2) != 0 ||
        !fileSystem.Read(file, entries, sizeof(entries)))
      return 0;
    std::memcpy(palette->Entries(), entries, sizeof(entries));
    return 1;
  }
  // Below 8 bits the colours are 16 entries inside the header; entries from 16 on keep the
  // caller's values.
  std::memcpy(palette->Entries(), header + 16, 48);
  return 1;
}

// The order matters: the rows take their padded length from the header that WriteHeader fills in,
// and the palette must come last because ReadPalette looks for it in the final 768 bytes.
int PCXFILETOOL::SaveImage(IMAGE* image, int x, int y, int width, int height, RGBPALETTE* palette) {
  if (image == nullptr || !IsRectInside(image, x, y, width, height))
    return 0;
  // The window's corners are signed 16-bit numbers.
  if (width > 32767 || height > 32767)
    return 0;
  if (!WriteHeader(width, height) || !WriteImage(image, x, y, width, height))
    return 0;
  return WritePalette(palette);
}

int PCXFILETOOL::WriteHeader(int width, int height) {
  std::memset(header, 0, sizeof(header));
  header[0] = MANUFACTURER;
  header[1] = 5;
  header[2] = 1;
  header[3] = 8;
  // The top left corner stays 0, 0 from the memset, so the last column and row are the size less
  // one.
  le::Put16(header + 8, static_cast<uint32_t>(width - 1));
  le::Put16(header + 10, static_cast<uint32_t>(height - 1));
  header[65] = 1;
  // Rounds the line up to an even length: width 5 gives 6, width 6 stays 6. EncodeRow's single
  // padding byte depends on this.
  le::Put16(header + 66, static_cast<uint32_t>((width + 1) & ~1));
  le::Put16(header + 68, 1);
  if (fileSystem.Seek(file, 0, 0) != 0)
    return 0;
  return fileSystem.Write(file, header, sizeof(header));
}

int PCXFILETOOL::WriteImage(IMAGE* image, int x, int y, int width, int height) {
  delete[] encodeBuffer;
  // In the worst case each pixel becomes a count and a value, plus one padding byte.
  encodeBuffer = new (std::nothrow) uint8_t[2 * static_cast<size_t>(width) + 1];
  if (encodeBuffer == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  for (int i = 0; i < height; ++i)
    if (!WriteImageRow256(image, x, y + i, width))
      return 0;
  return 1;
}

int PCXFILETOOL::EncodeRow(const uint8_t* pixels, int count, int bytesPerLine, uint8_t* out) {
  int length = 0;
  int i = 0;
  while (i < count) {
    uint8_t value = pixels[i++];
    int run = 1;
    // The count has only the six bits below the C0 mark, so longer runs are split: 70 pixels of 5
    // become FF 05 C7 05.
    while (i < count && pixels[i] == value && run < MAX_RUN) {
      ++i;
      ++run;
    }
    // A lone value from C0 up would be taken for a count, so it is written as a run of one: 200
    // becomes C1 C8.
    if (run == 1 && value < RUN_MARK) {
      out[length++] = value;
    } else {
      out[length++] = static_cast<uint8_t>(RUN_MARK + run);
      out[length++] = value;
    }
  }
  if (count < bytesPerLine)
    out[length++] = 0; // the padding pixel of an odd width
  return length;
}

int PCXFILETOOL::WriteImageRow256(IMAGE* image, int x, int row, int width) {
  int length = EncodeRow(image->SetOffset(x, row), width, GetBytesPerLine(), encodeBuffer);
  return fileSystem.Write(file, encodeBuffer, static_cast<size_t>(length));
}

// A null palette fails the whole save at this point, after the rows have been written.
int PCXFILETOOL::WritePalette(RGBPALETTE* palette) {
  uint8_t marker = PALETTE_MARKER;
  if (!fileSystem.Write(file, &marker, 1) || palette == nullptr)
    return 0;
  return fileSystem.Write(file, palette->GetEntry(), 768);
}
