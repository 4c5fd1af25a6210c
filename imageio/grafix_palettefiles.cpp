// GRAFIX palette files: the RIFF palette (binary) and the JASC palette (text).
#include <cstdio>
#include <cstring>

#include "graphics/grafix.h"
#include "graphics/rgbpalette.h"
#include "platform/filereplace.h"
#include "platform/globals.h"

namespace {

// 1048 is the 24 header bytes plus 256 entries of 4 bytes each.
constexpr int RIFF_FILE_SIZE = 1048;
constexpr int RIFF_HEADER_SIZE = 24;

// Stores the low `count` bytes of the value, least significant first: 1040 (0x410) over 4 bytes
// becomes 10 04 00 00.
void PutLE(uint8_t* bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

int SaveRiffPalette(FILE* file, const uint8_t* entry) {
  uint8_t bytes[RIFF_FILE_SIZE];
  std::memcpy(bytes, "RIFF", 4);
  // A RIFF size counts what follows the first 8 bytes, so 1040 here. The data chunk's size below
  // is 1028: 2 bytes of version, 2 of entry count and 1024 of entries.
  PutLE(bytes + 4, RIFF_FILE_SIZE - 8, 4);
  std::memcpy(bytes + 8, "PAL ", 4);
  std::memcpy(bytes + 12, "data", 4);
  PutLE(bytes + 16, 4 + 4 * 256, 4);
  PutLE(bytes + 20, 0x0300, 2);
  PutLE(bytes + 22, 256, 2);
  for (int i = 0; i < 256; ++i) {
    // Three bytes per colour in memory become four in the file, the fourth being zero: entry 2
    // goes from bytes 6-8 to bytes 32-35.
    std::memcpy(bytes + RIFF_HEADER_SIZE + 4 * i, entry + 3 * i, 3);
    bytes[RIFF_HEADER_SIZE + 4 * i + 3] = 0;
  }
  // The header first, then the entries: a disk that fills up fails either.
  return fileSystem.Write(file, bytes, RIFF_HEADER_SIZE) &&
         fileSystem.Write(file, bytes + RIFF_HEADER_SIZE, RIFF_FILE_SIZE - RIFF_HEADER_SIZE);
}

int SaveJascPalette(FILE* file, const uint8_t* entry) {
  char line[32];
  if (!fileSystem.Write(file, "JASC-PAL\n0100\n256\n", 18))
    return 0;
  for (int i = 0; i < 256; ++i) {
    // The longest line, "255 255 255" with its newline, takes 12 characters, so the buffer never
    // cuts one and the length is what was really written.
    int length =
        std::snprintf(line, sizeof(line), "%d %d %d\n", entry[3 * i], entry[3 * i + 1], entry[3 * i + 2]);
    if (!fileSystem.Write(file, line, static_cast<size_t>(length)))
      return 0;
  }
  return 1;
}

// Accepts only the fixed layout with the data chunk straight after the "PAL " tag. Entries go into
// the staged bytes as they are read, so a short file fails with some already changed; LoadPalette
// then drops them.
int LoadRiffPalette(FILE* file, uint8_t* staged) {
  uint8_t header[RIFF_HEADER_SIZE];
  if (!fileSystem.Read(file, header, sizeof(header)) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "PAL ", 4) != 0 || std::memcmp(header + 12, "data", 4) != 0)
    return 0;
  int count = header[22] | (header[23] << 8);
  // Entries past 256 are not read; entries past the count keep their colours.
  for (int i = 0; i < count && i < 256; ++i) {
    uint8_t bytes[4];
    if (!fileSystem.Read(file, bytes, sizeof(bytes)))
      return 0;
    std::memcpy(staged + 3 * i, bytes, 3);
  }
  return 1;
}

int LoadJascPalette(FILE* file, uint8_t* staged) {
  char header[16];
  char version[16];
  int count = 0;
  // The limit of 15 leaves room for the terminating zero in the 16-byte buffers. The two words are
  // only skipped over, since LoadPalette has already matched the first 8 characters.
  if (std::fscanf(file, "%15s %15s %d", header, version, &count) != 3 || count < 0)
    return 0;
  // A file with fewer lines than its count keeps the entries it has.
  for (int i = 0; i < count && i < 256; ++i) {
    int red = 0, green = 0, blue = 0;
    if (std::fscanf(file, "%d %d %d", &red, &green, &blue) != 3)
      break;
    staged[3 * i] = static_cast<uint8_t>(red);
    staged[3 * i + 1] = static_cast<uint8_t>(green);
    staged[3 * i + 2] = static_cast<uint8_t>(blue);
  }
  return 1;
}

} // namespace

// The format is checked before any file is opened. Only a complete write reaches Commit, so a
// failed one leaves the old file in place.
int GRAFIX::SavePalette(const char* fileName, RGBPALETTE* palette, int format) {
  if (palette == nullptr || (format != PALETTEFILE_RIFF && format != PALETTEFILE_JASC))
    return 0;
  FILEREPLACE replace(fileName != nullptr ? fileName : "");
  FILE* file = replace.Open();
  if (file == nullptr)
    return 0;
  int result = format == PALETTEFILE_RIFF ? SaveRiffPalette(file, palette->GetEntry())
                                          : SaveJascPalette(file, palette->GetEntry());
  return result && replace.Commit();
}

int GRAFIX::LoadPalette(const char* fileName, RGBPALETTE* palette) {
  if (palette == nullptr)
    return 0;
  FILE* file = fileSystem.Open(fileName, FILE_BINARY);
  if (file == nullptr)
    return 0;
  char magic[8];
  int result = 0;
  // Eight bytes are enough to tell both formats apart. The seek back is needed because each reader
  // parses its header again from the start.
  if (fileSystem.Read(file, magic, sizeof(magic)) && fileSystem.Seek(file, 0, 0) == 0) {
    // Work on a copy: a rejected file leaves the palette as it was.
    uint8_t staged[768];
    std::memcpy(staged, palette->GetEntry(), sizeof(staged));
    if (std::memcmp(magic, "RIFF", 4) == 0)
      result = LoadRiffPalette(file, staged);
    else if (std::memcmp(magic, "JASC-PAL", 8) == 0)
      result = LoadJascPalette(file, staged);
    if (result)
      std::memcpy(palette->GetEntry(), staged, sizeof(staged));
  }
  fileSystem.Close(file);
  return result;
}
