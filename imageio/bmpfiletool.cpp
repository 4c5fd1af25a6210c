// BMPFILETOOL: loading and saving bitmaps.
#include "imageio/bmpfiletool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/palettestage.h"
#include "platform/globals.h"

BMPFILETOOL::~BMPFILETOOL() {
  ReleaseRowBuffer();
}

// Clearing the pointer lets this run again without harm, as it does from SaveImage and then the
// destructor.
void BMPFILETOOL::ReleaseRowBuffer() {
  delete[] rowBuffer;
  rowBuffer = nullptr;
}

// The readers run in file order, each relying on what the one before left in the fields and on the
// file position. Colours go to the stage, and Commit comes only after the pixels, so a load that
// fails returns before it.
int BMPFILETOOL::LoadImage(IMAGE* image, RGBPALETTE* palette) {
  PALETTESTAGE stage(palette);
  if (!ReadHeader() || !ReadInfo() || !ReadPalette(palette != nullptr ? &stage : nullptr))
    return 0;
  if (!ReadImage(image))
    return 0;
  stage.Commit();
  return 1;
}

int BMPFILETOOL::ReadHeader() {
  uint8_t bytes[FILE_HEADER_SIZE];
  // ReadInfo and IsDataOffsetUsable measure header size and pixel offset against this, so it is
  // taken before them.
  fileSize = fileSystem.GetSize(file);
  if (fileSystem.Seek(file, 0, 0) != 0 || !fileSystem.Read(file, bytes, sizeof(bytes)))
    return 0;
  // Fields are picked out of the bytes one by one, because the 14 packed bytes of the file do not
  // match the padded layout of the structure.
  fileHeader.signature = le::Get16(bytes);
  fileHeader.fileSize = le::Get32(bytes + 2);
  fileHeader.reserved1 = le::Get16(bytes + 6);
  fileHeader.reserved2 = le::Get16(bytes + 8);
  fileHeader.dataOffset = le::Get32(bytes + 10);
  return fileHeader.signature == SIGNATURE;
}

int BMPFILETOOL::ReadInfo() {
  uint8_t bytes[INFO_HEADER_SIZE] = {};
  uint8_t sizeBytes[4];
  if (!fileSystem.Read(file, sizeBytes, 4))
    return 0;
  uint32_t size = le::Get32(sizeBytes);
  infoHeader = INFOHEADER();
  infoHeader.size = size;
  if (size == CORE_HEADER_SIZE) {
    // The size field is already consumed, so 8 bytes remain and the offsets below count from
    // behind it.
    if (!fileSystem.Read(file, bytes, CORE_HEADER_SIZE - 4))
      return 0;
    infoHeader.width = le::Get16(bytes);
    infoHeader.height = le::Get16(bytes + 2);
    infoHeader.planes = le::Get16(bytes + 4);
    infoHeader.bitCount = le::Get16(bytes + 6);
    infoSize = CORE_HEADER_SIZE;
    paletteEntrySize = 3;
    return 1;
  }
  // Longer headers (108 and 124 bytes today; 16 to 64 in older files) begin
  // with the 40-byte fields, missing ones counting as 0. A size no file can
  // hold is taken as 40, the classic layout.
  paletteEntrySize = 4;
  infoSize = INFO_HEADER_SIZE;
  // A size of 16 reads 12 more bytes, up to the bit count, and leaves compression and the rest at
  // 0. A size beyond the end of the file falls back to 40.
  if (size >= 16 && static_cast<int64_t>(size) <= static_cast<int64_t>(fileSize) - FILE_HEADER_SIZE)
    infoSize = static_cast<int32_t>(size);
  int32_t fieldBytes = std::min(infoSize, INFO_HEADER_SIZE);
  // Reading to bytes + 4 keeps the offsets below equal to those within the header.
  if (!fileSystem.Read(file, bytes + 4, static_cast<size_t>(fieldBytes - 4)))
    return 0;
  infoHeader.width = static_cast<int32_t>(le::Get32(bytes + 4));
  infoHeader.height = static_cast<int32_t>(le::Get32(bytes + 8));
  infoHeader.planes = le::Get16(bytes + 12);
  infoHeader.bitCount = le::Get16(bytes + 14);
  infoHeader.compression = le::Get32(bytes + 16);
  infoHeader.imageSize = le::Get32(bytes + 20);
  infoHeader.xPelsPerMeter = static_cast<int32_t>(le::Get32(bytes + 24));
  infoHeader.yPelsPerMeter = static_cast<int32_t>(le::Get32(bytes + 28));
  infoHeader.colorsUsed = le::Get32(bytes + 32);
  infoHeader.colorsImportant = le::Get32(bytes + 36);
  // Only the first 40 bytes were read, so a longer header needs a seek to the palette behind it. A
  // shorter one already leaves the position there.
  if (infoSize > INFO_HEADER_SIZE)
    return fileSystem.Seek(file, FILE_HEADER_SIZE + infoSize, 0) == 0;
  return 1;
}

int BMPFILETOOL::IsDataOffsetUsable() const {
  return fileHeader.dataOffset >= static_cast<uint32_t>(FILE_HEADER_SIZE + infoSize) &&
         static_cast<int64_t>(fileHeader.dataOffset) <= fileSize;
}

int BMPFILETOOL::ReadPalette(PALETTESTAGE* palette) {
  int64_t paletteStart = FILE_HEADER_SIZE + infoSize;
  paletteEnd = paletteStart;
  // Deeper pictures have no palette to read here; ReadImage turns them down afterwards.
  if (infoHeader.bitCount > 8)
    return 1;
  // A count of 0 stands for every colour the depth allows, 16 for 4 bits. A usable pixel offset
  // can lower it: offset 118 after a 40-byte header leaves (118 - 54) / 4 = 16 entries, whatever
  // the field says.
  int64_t count = infoHeader.colorsUsed != 0 ? infoHeader.colorsUsed : (int64_t{1} << infoHeader.bitCount);
  // Colours that would run into the pixels are not colours.
  if (IsDataOffsetUsable())
    count = std::min<int64_t>(count, (fileHeader.dataOffset - paletteStart) / paletteEntrySize);
  // Uses the count before it is cut to 256, since the pixels are sought here when the offset field
  // is unusable: 300 entries of 4 bytes from 54 end at 1254.
  paletteEnd = paletteStart + count * paletteEntrySize;
  // A palette of more than 256 colours fills the 256 entries; the rest is skipped.
  paletteEntries = static_cast<int>(std::min<int64_t>(count, 256));
  // Without a palette to fill nothing is read; the position left behind does not matter, as
  // ReadImage seeks to the pixels itself.
  int64_t stored = palette != nullptr ? paletteEntries : 0;
  for (int64_t i = 0; i < stored; ++i) {
    uint8_t entry[4];
    if (!fileSystem.Read(file, entry, static_cast<size_t>(paletteEntrySize)))
      return 0;
    // The file stores blue, green, red, so the order is turned round; a fourth byte, where there
    // is one, is ignored.
    palette->SetEntry(static_cast<int>(i), entry[2], entry[1], entry[0]);
  }
  return 1;
}

int BMPFILETOOL::ReadImage(IMAGE* image) {
  if (image == nullptr)
    return 0;
  width = infoHeader.width;
  bitCount = infoHeader.bitCount;
  // Held in 64 bits so that the most negative 32-bit height can be negated.
  int64_t rows = infoHeader.height;
  topDown = rows < 0;
  if (topDown)
    rows = -rows;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8)
    return 0;
  uint32_t compression = infoHeader.compression;
  int runLength = compression == 1 || compression == 2;
  // Each run-length form goes with one depth, and only with bottom-up rows, as ReadRunLengthImage
  // counts from the bottom.
  if (compression > 2 || (compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4) ||
      (runLength && topDown))
    return 0;
  // Comes before the row count is narrowed to 32 bits and before anything is allocated.
  if (!IsSizeAcceptable(width, rows))
    return 0;
  height = static_cast<int32_t>(rows);
  int64_t dataStart = IsDataOffsetUsable() ? fileHeader.dataOffset : paletteEnd;
  if (fileSystem.Seek(file, dataStart, 0) != 0)
    return 0;

  if (!image->Create(1, width, height))
    return 0;
  // Rows and pixels the file does not supply keep this 0, which both the plain and the run-length
  // path count on.
  image->Clear(0);
  if (runLength)
    return ReadRunLengthImage(image);

  // Rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, so 71 / 32 = 2 words, or 8 bytes.
  rowLength = static_cast<int32_t>(GetRowLength(width, bitCount));
  rowBuffer = new (std::nothrow) uint8_t[static_cast<size_t>(rowLength)];
  if (rowBuffer == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    DiscardImage(image);
    return 0;
  }
  // A file whose rows end early keeps the rows it has; the others stay 0.
  for (int32_t i = 0; i < height; ++i) {
    // In a bottom-up file the first stored row is the lowest one, row height - 1 of the image.
    int row = topDown ? i : height - 1 - i;
    int read = bitCount == 1   ? ReadRowBW(image, row)
               : bitCount == 4 ? ReadRow16(image, row)
                               : ReadRow256(image, row);
    if (!read)
      break;
  }
  ReleaseRowBuffer();
  return 1;
}

int BMPFILETOOL::ReadRowBW(IMAGE* image, int row) {
  if (!fileSystem.Read(file, rowBuffer, static_cast<size_t>(rowLength)))
    return 0;
  uint8_t* pixel = image->SetOffset(0, row);
  // The highest bit is the leftmost pixel: x = 10 is bit 5 of byte 1.
  for (int x = 0; x < width; ++x)
    pixel[x] = (rowBuffer[x / 8] >> (7 - x % 8)) & 1;
  return 1;
}

int BMPFILETOOL::ReadRow16(IMAGE* image, int row) {
  if (!fileSystem.Read(file, rowBuffer, static_cast<size_t>(rowLength)))
    return 0;
  uint8_t* pixel = image->SetOffset(0, row);
  // The high half of a byte is the left pixel: x = 5 is the low half of byte 2.
  for (int x = 0; x < width; ++x)
    pixel[x] = (x % 2 == 0) ? (rowBuffer[x / 2] >> 4) : (rowBuffer[x / 2] & 0x0F);
  return 1;
}

int BMPFILETOOL::ReadRow256(IMAGE* image, int row) {
  if (!fileSystem.Read(file, rowBuffer, static_cast<size_t>(rowLength)))
    return 0;
  // Copies the pixels only; the row's padding stays in the buffer.
  std::memcpy(image->SetOffset(0, row), rowBuffer, static_cast<size_t>(width));
  return 1;
}

int BMPFILETOOL::ReadRunLengthImage(IMAGE* image) {
  // Rows count from the bottom of the picture. Pixels that fall outside the
  // image are dropped, and pixels the data skips (end of line, delta) stay 0.
  // Data that ends without its end mark keeps what was decoded.
  const int nibbles = bitCount == 4;
  int64_t x = 0;
  int64_t fileRow = 0;
  // The column stops at width, so a run that is too long is cut at the right edge and does not
  // spill into the next row.
  auto put = [&](int value) {
    if (x < width && fileRow < height)
      image->SetOffset(static_cast<int>(x), static_cast<int>(height - 1 - fileRow))[0] =
          static_cast<uint8_t>(value);
    if (x < width)
      ++x;
  };
  // Also ends when the rows are used up, so a missing end mark after the top row does no harm.
  while (fileRow < height) {
    int count = fileSystem.GetCh(file);
    int value = fileSystem.GetCh(file);
    if (count < 0 || value < 0)
      break;
    if (count > 0) {
      // A 4-bit run alternates the two halves of its byte: count 5 with value 0x3A gives 3, 10, 3,
      // 10, 3.
      for (int i = 0; i < count; ++i)
        put(nibbles ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    // A count of 0 makes the second byte a command, or from 3 upwards the length of a literal run.
    if (value == 0) { // end of line
      x = 0;
      ++fileRow;
    } else if (value == 1) { // end of picture
      break;
    } else if (value == 2) { // move right and up
      int dx = fileSystem.GetCh(file);
      int dy = fileSystem.GetCh(file);
      if (dx < 0 || dy < 0)
        break;
      // The move is relative to the current pixel and does not return to column 0. Moving above
      // the top row ends the loop.
      x = std::min<int64_t>(x + dx, width);
      fileRow += dy;
    } else { // a literal run of `value` pixels, padded to a 16-bit boundary
      // Two 4-bit pixels share a byte, so 5 pixels take 3 bytes and one byte of padding follows.
      // The largest run is 255 bytes, which the 256-byte buffer holds.
      int bytes = nibbles ? (value + 1) / 2 : value;
      uint8_t literal[256];
      if (!fileSystem.Read(file, literal, static_cast<size_t>(bytes)))
        break;
      for (int i = 0; i < value; ++i)
        put(nibbles ? ((i % 2 == 0) ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F) : literal[i]);
      if (bytes % 2 != 0 && fileSystem.GetCh(file) < 0)
        break;
    }
  }
  return 1;
}

// Writes the header twice: first with zero size and offset, to put the following parts in their
// places, then again once the length is known. Info header, palette and rows each write at the
// current position, so their order is the file's layout. A null palette makes the save fail.
int BMPFILETOOL::SaveImage(IMAGE* image, int x, int y, int saveWidth, int saveHeight, RGBPALETTE* palette) {
  ReleaseRowBuffer();
  if (image == nullptr || !IsRectInside(image, x, y, saveWidth, saveHeight))
    return 0;
  fileHeader = FILEHEADER();
  if (!WriteHeader() || !WriteInfo(saveWidth, saveHeight) || !WritePalette(palette))
    return 0;
  // Rounds up to a multiple of 4: a width of 10 gives rows of 12 bytes.
  rowLength = (saveWidth + 3) & ~3;
  rowBuffer = new (std::nothrow) uint8_t[static_cast<size_t>(std::max(image->GetWidth(), rowLength))];
  if (rowBuffer == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  int written = WriteImage(image, x, y, saveWidth, saveHeight);
  ReleaseRowBuffer();
  if (!written)
    return 0;
  // The position behind the last row is the length of the file, so it must be taken before
  // WriteHeader seeks back to the start.
  int64_t end = fileSystem.GetPos(file);
  if (end < 0)
    return 0;
  fileHeader.fileSize = static_cast<uint32_t>(end);
  fileHeader.dataOffset = WRITTEN_DATA_OFFSET;
  return WriteHeader();
}

int BMPFILETOOL::WriteHeader() {
  fileHeader.signature = SIGNATURE;
  fileHeader.reserved1 = 0;
  fileHeader.reserved2 = 0;
  uint8_t bytes[FILE_HEADER_SIZE];
  le::Put16(bytes, fileHeader.signature);
  le::Put32(bytes + 2, fileHeader.fileSize);
  le::Put16(bytes + 6, fileHeader.reserved1);
  le::Put16(bytes + 8, fileHeader.reserved2);
  le::Put32(bytes + 10, fileHeader.dataOffset);
  // Seeking here rather than in the caller lets the second call overwrite the first header.
  if (fileSystem.Seek(file, 0, 0) != 0)
    return 0;
  return fileSystem.Write(file, bytes, sizeof(bytes));
}

int BMPFILETOOL::WriteInfo(int infoWidth, int infoHeight) {
  // Starts from zeros so that nothing from an earlier load remains. Compression 0 means plain
  // rows, and colorsUsed 0 means all 256 colours, which is what WritePalette writes.
  infoHeader = INFOHEADER();
  infoHeader.size = INFO_HEADER_SIZE;
  infoHeader.width = infoWidth;
  infoHeader.height = infoHeight;
  infoHeader.planes = 1;
  infoHeader.bitCount = 8;
  infoHeader.imageSize = static_cast<uint32_t>(infoWidth) * static_cast<uint32_t>(infoHeight);
  // 72 dots per inch: viewers that scale by the resolution need one.
  infoHeader.xPelsPerMeter = BMP_PELS_PER_METER;
  infoHeader.yPelsPerMeter = BMP_PELS_PER_METER;
  uint8_t bytes[INFO_HEADER_SIZE];
  le::Put32(bytes, infoHeader.size);
  le::Put32(bytes + 4, static_cast<uint32_t>(infoHeader.width));
  le::Put32(bytes + 8, static_cast<uint32_t>(infoHeader.height));
  le::Put16(bytes + 12, infoHeader.planes);
  le::Put16(bytes + 14, infoHeader.bitCount);
  le::Put32(bytes + 16, infoHeader.compression);
  le::Put32(bytes + 20, infoHeader.imageSize);
  le::Put32(bytes + 24, static_cast<uint32_t>(infoHeader.xPelsPerMeter));
  le::Put32(bytes + 28, static_cast<uint32_t>(infoHeader.yPelsPerMeter));
  le::Put32(bytes + 32, infoHeader.colorsUsed);
  le::Put32(bytes + 36, infoHeader.colorsImportant);
  return fileSystem.Write(file, bytes, sizeof(bytes));
}

int BMPFILETOOL::WritePalette(RGBPALETTE* palette) {
  if (palette == nullptr)
    return 0;
  const uint8_t* entry = palette->GetEntry();
  uint8_t bytes[1024];
  for (int i = 0; i < 256; ++i) {
    // The palette holds red, green, blue in 3 bytes; the file wants blue, green, red and a zero
    // byte.
    bytes[4 * i] = entry[3 * i + 2];
    bytes[4 * i + 1] = entry[3 * i + 1];
    bytes[4 * i + 2] = entry[3 * i];
    bytes[4 * i + 3] = 0;
  }
  return fileSystem.Write(file, bytes, sizeof(bytes));
}

int BMPFILETOOL::WriteImageRow(IMAGE* image, int x, int row, int rowWidth) {
  std::memcpy(rowBuffer, image->SetOffset(x, row), static_cast<size_t>(rowWidth));
  // Clears the padding, so that bytes of an earlier row do not reach the file.
  std::memset(rowBuffer + rowWidth, 0, static_cast<size_t>(rowLength - rowWidth));
  return fileSystem.Write(file, rowBuffer, static_cast<size_t>(rowLength));
}

int BMPFILETOOL::WriteImage(IMAGE* image, int x, int y, int imageWidth, int imageHeight) {
  // Goes from the lowest row up, to match the positive height in the info header: 4 rows from y =
  // 10 are written as 13, 12, 11, 10.
  for (int i = 0; i < imageHeight; ++i)
    if (!WriteImageRow(image, x, y + imageHeight - 1 - i, imageWidth))
      return 0;
  return 1;
}
