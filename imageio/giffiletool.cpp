// GIFFILETOOL: finding the first image of a GIF file and decoding it.
#include "imageio/giffiletool.h"

#include <cstring>
#include <new>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/palettestage.h"
#include "platform/globals.h"

namespace {

// Interlaced rows come in four passes: start row and step of each.
constexpr int PASS_START[4] = {0, 4, 2, 1};
// Together with PASS_START this gives, for a 10-row image, the file order 0, 8, 4, 2, 6, 1, 3, 5,
// 7, 9.
constexpr int PASS_STEP[4] = {8, 8, 4, 2};

} // namespace

GIFFILETOOL::~GIFFILETOOL() {
  DeInit();
}

// The pointers are nulled after the delete, so a second call, or the destructor after it, finds
// nothing left to free.
void GIFFILETOOL::DeInit() {
  delete[] codeTable;
  delete[] prefixTable;
  delete[] suffixTable;
  delete[] stack;
  delete[] subBlock;
  codeTable = prefixTable = suffixTable = stack = nullptr;
  subBlock = nullptr;
}

// Frees the old buffers first, so one tool can decode or encode several times. The new memory is
// not initialised: InitDecoding and InitEncoding fill the tables.
int GIFFILETOOL::AllocateBuffers() {
  DeInit();
  codeTable = new (std::nothrow) int16_t[TABLE_SIZE];
  prefixTable = new (std::nothrow) int16_t[TABLE_SIZE];
  suffixTable = new (std::nothrow) int16_t[TABLE_SIZE];
  stack = new (std::nothrow) int16_t[TABLE_SIZE];
  subBlock = new (std::nothrow) uint8_t[256];
  if (codeTable == nullptr || prefixTable == nullptr || suffixTable == nullptr || stack == nullptr ||
      subBlock == nullptr) {
    DeInit();
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  return 1;
}

// Returns 1 with the first image that decodes and leaves the buffers allocated until DeInit, the
// next allocation or the destructor.
int GIFFILETOOL::LoadImage(IMAGE* image, RGBPALETTE* palette) {
  if (image == nullptr || !ReadHeader() || !ReadScrDSC())
    return 0;
  PALETTESTAGE stage(palette);
  if (screen.IsGCT() && !ReadGCT(&stage))
    return 0;
  // Walk the blocks up to the first image that loads. Extension blocks are
  // skipped whole, so bytes inside them are never taken for a separator.
  for (;;) {
    int ch = fileSystem.GetCh(file);
    if (ch < 0 || ch == TRAILER)
      break;
    if (ch == EXTENSION_INTRODUCER) {
      if (!SkipExtension())
        break;
    } else if (ch == IMAGE_SEPARATOR) {
      // The local table goes into a copy, and only the copy of an image that loaded is committed
      // to the caller's palette.
      PALETTESTAGE tried = stage;
      if (ReadImage(image, &tried)) {
        if (palette != nullptr)
          tried.Commit();
        return 1;
      }
    }
  }
  DeInit();
  return 0;
}

int GIFFILETOOL::SkipExtension() {
  if (fileSystem.GetCh(file) < 0) // the label
    return 0;
  // Each sub-block is a length byte and that many bytes, and a zero length ends the extension. A
  // looping extension FFh, 0Bh, 11 bytes, 03h, 3 bytes, 00h takes two seeks, of 11 and 3.
  for (;;) {
    int length = fileSystem.GetCh(file);
    if (length < 0)
      return 0;
    if (length == 0)
      return 1;
    if (fileSystem.Seek(file, length, 1) != 0)
      return 0;
  }
}

int GIFFILETOOL::ReadHeader() {
  if (fileSystem.Seek(file, 0, 0) != 0 || !fileSystem.Read(file, signature, 6))
    return 0;
  signature[6] = '\0';
  return std::memcmp(signature, "GIF", 3) == 0 &&
         (std::memcmp(signature + 3, "87a", 3) == 0 || std::memcmp(signature + 3, "89a", 3) == 0);
}

int GIFFILETOOL::ReadScrDSC() {
  uint8_t bytes[7];
  if (!fileSystem.Read(file, bytes, sizeof(bytes)))
    return 0;
  screen.width = le::Get16(bytes);
  screen.height = le::Get16(bytes + 2);
  screen.flags = bytes[4];
  screen.background = bytes[5];
  screen.aspect = bytes[6];
  return 1;
}

// Both tables go into the palette from entry 0 upward; a local table is laid
// over the global one.
int GIFFILETOOL::ReadGCT(PALETTESTAGE* palette) {
  // 768 bytes hold the largest table: the three size bits give at most 1 << 8 = 256 entries.
  // Reading here first keeps a short read from leaving a half-filled palette.
  uint8_t entries[768];
  int count = screen.NumColors();
  if (!fileSystem.Read(file, entries, static_cast<size_t>(3 * count)))
    return 0;
  std::memcpy(palette->Entries(), entries, static_cast<size_t>(3 * count));
  return 1;
}

int GIFFILETOOL::ReadLCT(PALETTESTAGE* palette) {
  uint8_t entries[768];
  int count = imageDescriptor.NumColors();
  if (!fileSystem.Read(file, entries, static_cast<size_t>(3 * count)))
    return 0;
  std::memcpy(palette->Entries(), entries, static_cast<size_t>(3 * count));
  return 1;
}

int GIFFILETOOL::ReadImgDSC() {
  uint8_t bytes[10];
  // LoadImage has already consumed the separator to recognise the block, so the position goes back
  // one byte and the descriptor is read whole.
  if (fileSystem.Seek(file, -1, 1) != 0 || !fileSystem.Read(file, bytes, sizeof(bytes)))
    return 0;
  imageDescriptor.separator = bytes[0];
  imageDescriptor.left = le::Get16(bytes + 1);
  imageDescriptor.top = le::Get16(bytes + 3);
  imageDescriptor.width = le::Get16(bytes + 5);
  imageDescriptor.height = le::Get16(bytes + 7);
  imageDescriptor.flags = bytes[9];
  return 1;
}

// The calls follow the file's order: descriptor, optional local table, code size byte, then the
// pixel sub-blocks. Moving one of them would make the next read the wrong bytes.
int GIFFILETOOL::ReadImage(IMAGE* image, PALETTESTAGE* palette) {
  if (!ReadImgDSC())
    return 0;
  if (imageDescriptor.IsLCT() && !ReadLCT(palette))
    return 0;
  // The sizes and the code size are checked before any pixel memory is taken.
  if (!GetCodeSize() || !IsSizeAcceptable(imageDescriptor.width, imageDescriptor.height))
    return 0;
  if (!image->Create(1, imageDescriptor.width, imageDescriptor.height))
    return 0;
  if (!Decode(image)) {
    DiscardImage(image);
    return 0;
  }
  return 1;
}

int GIFFILETOOL::GetCodeSize() {
  int size = fileSystem.GetCh(file);
  // More than 11 would make more root codes than 12-bit codes can follow.
  if (size < 1 || size > MAX_MIN_CODE_SIZE)
    return 0;
  // A size of 8 gives 9-bit codes, roots 0 to 255, clear code 256, end code 257, first string code
  // 258 and a limit of 512, where the width grows.
  initialCodeWidth = size + 1;
  codeWidth = initialCodeWidth;
  rootCount = 1 << size;
  clearCode = rootCount;
  endCode = rootCount + 1;
  nextCode = rootCount + 2;
  codeLimit = 1 << codeWidth;
  return 1;
}

int GIFFILETOOL::InitDecoding() {
  if (!AllocateBuffers())
    return 0;
  // Codes a broken file names before defining them read as empty strings.
  for (int i = 0; i < TABLE_SIZE; ++i) {
    codeTable[i] = -1;
    prefixTable[i] = -1;
    suffixTable[i] = 0;
  }
  ClearTable();
  return 1;
}

// Strings above the roots stay in the tables, but FindStr refuses codes from nextCode on, so they
// are out of reach until defined anew. The code width is not touched here; ReadRow resets it after
// a clear code.
void GIFFILETOOL::ClearTable() {
  for (int i = 0; i < rootCount; ++i) {
    prefixTable[i] = -1;
    suffixTable[i] = static_cast<int16_t>(i);
  }
  nextCode = rootCount + 2;
}

int GIFFILETOOL::Decode(IMAGE* image) {
  if (!InitDecoding())
    return 0;
  stackCount = 0;
  subBlockLength = 0;
  subBlockPosition = 0;
  bitBuffer = 0;
  // A mask above 80h means the current byte is used up, so the first GetCode fetches one.
  bitMask = 0x100;
  dataEnded = 0;
  dataBroken = 0;
  if (!ReadFirstCode())
    return 0;
  int height = imageDescriptor.height;
  if (!imageDescriptor.IsInterlaced()) {
    for (int row = 0; row < height; ++row)
      if (!ReadRow(image, row))
        return 0;
    return 1;
  }
  for (int pass = 0; pass < 4; ++pass)
    for (int row = PASS_START[pass]; row < height; row += PASS_STEP[pass])
      if (!ReadRow(image, row))
        return 0;
  return 1;
}

// The first code has no string before it, so it adds no table entry; it only sets oldCode and
// firstByte for the code that follows. Data that ends here still counts as success, and the pixels
// left are zeroed.
int GIFFILETOOL::ReadFirstCode() {
  int code = 0;
  do {
    code = GetCode();
  } while (code == clearCode);
  if (code < 0 || code == endCode) {
    dataEnded = 1;
    return !dataBroken;
  }
  if (code >= rootCount) {
    dataBroken = 1;
    return 0;
  }
  oldCode = code;
  firstByte = code;
  return PushCode(code);
}

// Codes are packed lowest bit first and may cross bytes and sub-blocks. With 9-bit codes the bytes
// 00h 01h begin with 256: eight zero bits, then bit 0 of the second byte as bit 8. If the data
// ends inside a code, the bits gathered are dropped and -1 is returned.
int GIFFILETOOL::GetCode() {
  int code = 0;
  for (int i = 0; i < codeWidth; ++i) {
    if (bitMask > 0x80) {
      int byte = GetByte();
      if (byte < 0)
        return -1;
      bitBuffer = byte;
    }
    if (bitBuffer & bitMask)
      code |= 1 << i;
    bitMask <<= 1;
  }
  return code;
}

int GIFFILETOOL::GetByte() {
  if (dataEnded)
    return -1;
  // Length and position both start at 0, so the first call already loads a sub-block. A length is
  // at most 255, which fits the 256-byte buffer.
  ++subBlockPosition;
  if (subBlockPosition >= subBlockLength) {
    // The 00h terminator or the end of the file ends the data: whatever
    // the image still lacks stays 0.
    int length = fileSystem.GetCh(file);
    if (length <= 0 || !fileSystem.Read(file, subBlock, static_cast<size_t>(length))) {
      dataEnded = 1;
      return -1;
    }
    subBlockLength = length;
    subBlockPosition = 0;
  }
  bitMask = 1;
  return subBlock[subBlockPosition];
}

int GIFFILETOOL::PushCode(int value) {
  // A well-formed file never has more pending bytes than codes; a full stack
  // means a broken file, and the load fails.
  if (stackCount >= TABLE_SIZE) {
    dataBroken = 1;
    return 0;
  }
  stack[stackCount++] = static_cast<int16_t>(value);
  return 1;
}

// Does not test for an empty stack; the callers check stackCount first.
int GIFFILETOOL::PopCode() {
  return stack[--stackCount];
}

// PushString leaves the first byte of the string on top, so this must be called before anything is
// popped.
int GIFFILETOOL::GetFirstCh() const {
  return stackCount > 0 ? stack[stackCount - 1] : -1;
}

int GIFFILETOOL::FindStr(int code) const {
  return code >= 0 && code < nextCode;
}

void GIFFILETOOL::AddNewString(int prefix, int byte) {
  prefixTable[nextCode] = static_cast<int16_t>(prefix);
  suffixTable[nextCode] = static_cast<int16_t>(byte);
  ++nextCode;
}

int GIFFILETOOL::PushString(int code) {
  // Every prefix is a smaller code than the code it prefixes, so the chain ends.
  if (!PushCode(suffixTable[code]))
    return 0;
  // Follows the prefixes back to a root, whose prefix is -1. The bytes go in last to first, so
  // popping gives them in pixel order.
  for (int prefix = prefixTable[code]; prefix != -1; prefix = prefixTable[prefix])
    if (!PushCode(suffixTable[prefix]))
      return 0;
  return 1;
}

void GIFFILETOOL::FillRest(uint8_t* pixels, int from) {
  if (from < imageDescriptor.width)
    std::memset(pixels + from, 0, static_cast<size_t>(imageDescriptor.width - from));
}

// Strings do not stop at row ends: bytes the previous row had no room for are still on the stack
// and are taken first. Once the data has ended, this and the later rows are filled with 0.
int GIFFILETOOL::ReadRow(IMAGE* image, int row) {
  uint8_t* pixel = image->SetOffset(0, row);
  const int width = imageDescriptor.width;
  int x = 0;
  while (x < width && stackCount > 0)
    pixel[x++] = static_cast<uint8_t>(PopCode());
  while (x < width) {
    currentCode = dataEnded ? -1 : GetCode();
    if (currentCode < 0 || currentCode == endCode) {
      dataEnded = 1;
      FillRest(pixel, x);
      return 1;
    }
    if (currentCode == clearCode) {
      ClearTable();
      codeWidth = initialCodeWidth;
      codeLimit = 1 << codeWidth;
      if (!ReadFirstCode())
        return 0;
    } else {
      if (currentCode > nextCode) { // names a code two or more ahead
        dataBroken = 1;
        return 0;
      }
      // A code equal to nextCode is not defined yet: it is the previous string plus that string's
      // own first byte. For the codes 7, 258 after a clear, firstByte 7 and the string of 7 are
      // pushed, giving 7 7, and 258 is then stored as just that.
      if (FindStr(currentCode)) {
        if (!PushString(currentCode))
          return 0;
      } else if (!PushCode(firstByte) || !PushString(oldCode)) {
        return 0;
      }
      firstByte = GetFirstCh();
      // With 4096 codes the table is full: no more strings are added, and the width stays at 12
      // until a clear code.
      if (nextCode < MAX_CODES)
        AddNewString(oldCode, firstByte);
      oldCode = currentCode;
      // Once 511 is stored, nextCode is 512 and the next code is read with 10 bits. The encoder
      // must widen after the same code, or all later codes are misread.
      if (nextCode >= codeLimit && codeWidth < MAX_CODE_WIDTH) {
        ++codeWidth;
        codeLimit <<= 1;
      }
    }
    while (x < width && stackCount > 0)
      pixel[x++] = static_cast<uint8_t>(PopCode());
  }
  return 1;
}
