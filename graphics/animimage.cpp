// ANIMIMAGE: frame records, the run encoding and the animation file.
#include "graphics/animimage.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/filereplace.h"
#include "platform/globals.h"
#include "platform/pc/littleendian.h"

namespace {

// Stores an animation as one full base image, which is frame 0, plus a record for each later frame
// holding either run-coded differences from that base or the raw bytes. Recording copies a block
// of a source image, encodes it against the base and keeps the shorter form; showing a frame
// copies the base into the image buffer and lays the record over it, so frames can be shown in any
// order. The image must be created first, then the base image and the frame records, and the base
// filled before later frames are recorded. Saving and loading move the same records through a file
// with a 48-byte header.
constexpr char kSignature[] = "ANIMATION";
constexpr int kSignatureSize = 32;
constexpr int kHeaderSize = kSignatureSize + 16;

// The file's fields are signed 16- and 32-bit numbers.
void PutInt16(std::vector<uint8_t>& out, int value) {
  uint8_t bytes[2];
  le::Put16(bytes, static_cast<uint32_t>(value));
  out.insert(out.end(), bytes, bytes + 2);
}

int GetInt16(const uint8_t* p) {
  // The cast through int16_t restores the sign that marks a run of unchanged bytes: FB FF reads as
  // 65531 and becomes -5.
  return static_cast<int16_t>(le::Get16(p));
}

void PutInt32(uint8_t* p, int32_t value) {
  le::Put32(p, static_cast<uint32_t>(value));
}

int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(le::Get32(p));
}

int WriteInt32(FILE* file, int32_t value) {
  uint8_t bytes[4];
  PutInt32(bytes, value);
  return fileSystem.Write(file, bytes, 4);
}

int ReadInt32(FILE* file, int32_t& value) {
  uint8_t bytes[4];
  if (!fileSystem.Read(file, bytes, 4))
    return 0;
  value = GetInt32(bytes);
  return 1;
}

// Encodes frame against base, n bytes each. Returns false as soon as the
// encoding grows past n bytes: the frame is then cheaper stored raw.
bool EncodeRuns(const uint8_t* base, const uint8_t* frame, int n, std::vector<uint8_t>& out, int& runs) {
  out.clear();
  runs = 0;
  int p = 0;
  while (p < n) {
    bool same = base[p] == frame[p];
    int start = p;
    // A run also ends at ANIM_MAX_RUN, since its length must fit the signed 16-bit count; a longer
    // stretch simply continues as another run of the same kind.
    while (p < n && p - start < ANIM_MAX_RUN && (base[p] == frame[p]) == same)
      ++p;
    int length = p - start;
    PutInt16(out, same ? -length : length);
    if (!same)
      out.insert(out.end(), frame + start, frame + p);
    ++runs;
    if (static_cast<int64_t>(out.size()) > n)
      return false;
  }
  return true;
}

} // namespace

ANIMIMAGE::ANIMIMAGE() : IMAGE(IMAGE_TOP_DOWN) {}

ANIMIMAGE::~ANIMIMAGE() {
  ANIMIMAGE::Destroy();
}

// A negative count leaves the present records alone, while 0 is valid and gives an empty array. If
// the allocation fails, the old records are already gone and numFrames keeps its former value.
int ANIMIMAGE::CreateFrames(int count) {
  if (count < 0)
    return 0;
  DestroyFrames();
  ANIMFRAME* records = new (std::nothrow) ANIMFRAME[static_cast<size_t>(count)];
  if (records == nullptr)
    return 0;
  frames = records;
  numFrames = count;
  return 1;
}

void ANIMIMAGE::DestroyFrame(ANIMFRAME* frame) {
  if (frame == nullptr)
    return;
  delete[] frame->data;
  frame->data = nullptr;
}

// numFrames is not reset here, so code that indexes frames has to test the pointer as well as the
// range.
void ANIMIMAGE::DestroyFrames() {
  if (frames == nullptr)
    return;
  for (int i = 0; i < numFrames; ++i)
    DestroyFrame(&frames[i]);
  delete[] frames;
  frames = nullptr;
}

// FrameBytes must already be positive, so the image is created before this call. The new base is
// zero-filled.
int ANIMIMAGE::CreateBaseImage() {
  DestroyBaseImage();
  int n = FrameBytes();
  if (n <= 0)
    return 0;
  baseImage = new (std::nothrow) uint8_t[static_cast<size_t>(n)]();
  return baseImage != nullptr ? 1 : 0;
}

void ANIMIMAGE::DestroyBaseImage() {
  delete[] baseImage;
  baseImage = nullptr;
}

bool ANIMIMAGE::BlockFits(IMAGE* source, int x, int y) const {
  if (source == nullptr || source->GetBuffer() == nullptr || x < 0 || y < 0)
    return false;
  // Summed in 64 bits so that a large x cannot wrap around. With x = 10, one byte per source pixel
  // and rows of 20 bytes here, the source row needs at least 30 bytes.
  int64_t rowEnd = static_cast<int64_t>(x) * source->GetBytesPerPixel() + bytesPerRow;
  return rowEnd <= source->GetBytesPerRow() && static_cast<int64_t>(y) + height <= source->GetHeight();
}

void ANIMIMAGE::CopyBlock(IMAGE* source, int x, int y, uint8_t* target) {
  for (int i = 0; i < height; ++i) {
    // Called for its effect on the member offset, which then gives the row's place in target;
    // target therefore has the same row layout as this image's own buffer and must hold FrameBytes
    // bytes.
    SetOffset(0, i);
    std::memcpy(target + offset, source->SetOffset(x, y + i), static_cast<size_t>(bytesPerRow));
  }
}

// Encoded records hold only differences, so replacing the base after later frames were recorded
// changes what those frames decode to.
void ANIMIMAGE::SetBaseImage(IMAGE* source, int x, int y) {
  if (baseImage == nullptr || !BlockFits(source, x, y))
    return;
  CopyBlock(source, x, y, baseImage);
}

void ANIMIMAGE::RecordFrame(int index, IMAGE* source, int x, int y) {
  if (index < 0 || index >= numFrames || baseImage == nullptr)
    return;
  if (index == 0) {
    SetBaseImage(source, x, y);
    return;
  }
  if (frames == nullptr || !BlockFits(source, x, y))
    return;
  ANIMFRAME& record = frames[index];
  // The old data goes before the new frame is encoded, so a failed allocation below loses the
  // earlier recording too.
  DestroyFrame(&record);
  int n = FrameBytes();
  std::vector<uint8_t> work(static_cast<size_t>(n));
  CopyBlock(source, x, y, work.data());
  std::vector<uint8_t> encoded;
  int runs = 0;
  const uint8_t* keep = nullptr;
  int keepSize = 0;
  if (EncodeRuns(baseImage, work.data(), n, encoded, runs)) {
    record.runCount = runs;
    keep = encoded.data();
    keepSize = static_cast<int>(encoded.size());
  } else {
    // A run count of -1 marks raw storage; SetFrame then copies the bytes without looking for
    // runs.
    record.runCount = -1;
    keep = work.data();
    keepSize = n;
  }
  record.dataSize = 0;
  if (keepSize == 0)
    return;
  record.data = new (std::nothrow) uint8_t[static_cast<size_t>(keepSize)];
  if (record.data == nullptr) {
    // Zero runs and no data make SetFrame show the plain base image for this frame.
    record.runCount = 0;
    return;
  }
  std::memcpy(record.data, keep, static_cast<size_t>(keepSize));
  record.dataSize = keepSize;
}

void ANIMIMAGE::SetFrame(int index) {
  if (baseImage == nullptr || buffer == nullptr || index < 0 || index >= numFrames)
    return;
  int n = FrameBytes();
  // Starting from the base is what lets negative runs merely skip, and keeps the result
  // independent of the frame shown before.
  std::memcpy(buffer, baseImage, static_cast<size_t>(n));
  if (index == 0 || frames == nullptr)
    return;
  const ANIMFRAME& record = frames[index];
  if (record.data == nullptr || record.dataSize <= 0)
    return;
  if (record.runCount == -1) {
    std::memcpy(buffer, record.data, static_cast<size_t>(record.dataSize < n ? record.dataSize : n));
    return;
  }
  // Records read from a file may say anything: every run is held to the
  // record's bytes and to the pixels.
  const uint8_t* p = record.data;
  const uint8_t* end = record.data + record.dataSize;
  int pos = 0;
  // For the runs -5, 2 with 7 8, -1 and n = 8, pos goes to 5, two bytes are copied to places 5 and
  // 6, and the last run takes pos from 7 to 8.
  for (int run = 0; run < record.runCount && end - p >= 2 && pos < n; ++run) {
    int count = GetInt16(p);
    p += 2;
    if (count < 0) {
      pos += -count;
      continue;
    }
    int take = count;
    if (take > end - p)
      take = static_cast<int>(end - p);
    if (take > n - pos)
      take = n - pos;
    std::memcpy(buffer + pos, p, static_cast<size_t>(take));
    // Advances by the stored count, not by the clipped take, but stops at end so that p stays
    // within the record.
    p += count < end - p ? count : end - p;
    pos += count;
  }
}

// The pointer goes into the frames array and is invalid once the records are recreated or
// destroyed. Record 0 exists but stays unused, as frame 0 lives in the base image.
const ANIMFRAME* ANIMIMAGE::GetFrameRecord(int index) const {
  if (frames == nullptr || index < 0 || index >= numFrames)
    return nullptr;
  return &frames[index];
}

void ANIMIMAGE::Destroy() {
  IMAGE::Destroy();
  DestroyBaseImage();
  DestroyFrames();
}

int ANIMIMAGE::Save(const char* fileName) {
  if (baseImage == nullptr)
    return 0;
  FILEREPLACE replace(fileName != nullptr ? fileName : "");
  FILE* file = replace.Open();
  if (file == nullptr)
    return 0;
  uint8_t header[kHeaderSize] = {};
  // Copies the terminating zero too; the rest of the 32-byte field stays zero from the
  // initializer.
  std::memcpy(header, kSignature, sizeof(kSignature));
  int count = GetNumFrames();
  PutInt32(header + 32, width);
  PutInt32(header + 36, height);
  PutInt32(header + 40, bytesPerPixel);
  PutInt32(header + 44, count);
  int ok = fileSystem.Write(file, header, sizeof(header));
  ok = ok && fileSystem.Write(file, baseImage, static_cast<size_t>(FrameBytes()));
  // Starts at 1 because the base image just written is frame 0. A record without data still takes
  // its eight bytes of run count and size.
  for (int i = 1; ok && i < count; ++i) {
    const ANIMFRAME& record = frames[i];
    int size = record.data != nullptr ? record.dataSize : 0;
    ok = WriteInt32(file, record.runCount) && WriteInt32(file, size);
    if (ok && size > 0)
      ok = fileSystem.Write(file, record.data, static_cast<size_t>(size));
  }
  // Commit is reached only when the writes before it succeeded.
  return ok && replace.Commit() ? 1 : 0;
}

int ANIMIMAGE::Load(const char* fileName) {
  FILE* file = fileSystem.Open(fileName, FILE_BINARY);
  if (file == nullptr)
    return 0;
  // Destroyed only after the file has opened: a name that cannot be opened leaves the current
  // animation intact, whereas a bad file costs it.
  Destroy();
  int ok = LoadFrom(file);
  fileSystem.Close(file);
  if (!ok) {
    Destroy();
    // Destroy leaves numFrames as it was, so a failed load clears it separately.
    numFrames = 0;
  }
  return ok;
}

int ANIMIMAGE::LoadFrom(FILE* file) {
  int64_t fileSize = fileSystem.GetSize(file);
  uint8_t header[kHeaderSize];
  if (!fileSystem.Read(file, header, kSignatureSize))
    return 0;
  // The search for a zero byte comes first so that strcmp cannot run past the signature field.
  if (std::memchr(header, 0, kSignatureSize) == nullptr ||
      std::strcmp(reinterpret_cast<char*>(header), kSignature) != 0)
    return 0;
  if (!fileSystem.Read(file, header + kSignatureSize, 16))
    return 0;
  int w = GetInt32(header + 32);
  int h = GetInt32(header + 36);
  int pixelBytes = GetInt32(header + 40);
  int count = GetInt32(header + 44);
  int newFormat = pixelBytes >= 1 && pixelBytes <= 3 ? pixelBytes : 0;
  // Every size is held against the bytes the file still has before anything
  // is allocated: the base image, then eight bytes per later frame.
  int64_t left = fileSize - kHeaderSize;
  if (newFormat == 0 || w <= 0 || h <= 0 || count < 0)
    return 0;
  int64_t n = static_cast<int64_t>(w) * pixelBytes * h;
  if (n > left)
    return 0;
  left -= n;
  // For a 10 by 10 picture of one byte per pixel and four frames, 100 bytes of base and 24 bytes
  // of record headers must follow the file header.
  if (count > 1 && static_cast<int64_t>(count - 1) * 8 > left)
    return 0;
  // The order matters: the size of the base image comes from the dimensions that Create sets.
  if (!Create(newFormat, w, h) || !CreateBaseImage() || !CreateFrames(count))
    return 0;
  if (!fileSystem.Read(file, baseImage, static_cast<size_t>(n)))
    return 0;
  for (int i = 1; i < count; ++i) {
    int32_t runCount = 0;
    int32_t dataSize = 0;
    if (!ReadInt32(file, runCount) || !ReadInt32(file, dataSize))
      return 0;
    left -= 8;
    // Keeps back the headers of the records still to come. With four frames and i = 1 that is 16
    // bytes, so if 32 are left, this record may claim at most 16.
    int64_t recordsAfter = static_cast<int64_t>(count - 1 - i) * 8;
    if (runCount < -1 || dataSize < 0 || dataSize > left - recordsAfter)
      return 0;
    // A raw record must cover the frame exactly. Run-coded data is not examined here; SetFrame
    // bounds it while decoding.
    if (runCount == -1 && dataSize != n)
      return 0;
    ANIMFRAME& record = frames[i];
    record.runCount = runCount;
    if (dataSize == 0)
      continue;
    record.data = new (std::nothrow) uint8_t[static_cast<size_t>(dataSize)];
    if (record.data == nullptr)
      return 0;
    record.dataSize = dataSize;
    if (!fileSystem.Read(file, record.data, static_cast<size_t>(dataSize)))
      return 0;
    left -= dataSize;
  }
  return 1;
}
