// FLICFILE: loading an animation into memory and playing it into the frame
// image. Every count and size is checked against the file before anything is
// allocated, and no chunk writes outside the image or the palette.
#include "imageio/flicfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/image.h"
#include "graphics/rgbpalette.h"
#include "imageio/flicwalker.h"
#include "platform/globals.h"
#include "platform/pc/littleendian.h"

namespace {

// The file's words and longs as plain signed numbers, so that sums and
// differences of them never wrap.
int GetWord(const uint8_t* at) {
  return le::Get16(at);
}
int64_t GetLong(const uint8_t* at) {
  return le::Get32(at);
}

// Writes pixels into the frame image, dropping whatever lies outside it.
class IMAGESINK {
public:
  explicit IMAGESINK(IMAGE* image) : image(image), width(image->GetWidth()), height(image->GetHeight()) {}

  void Literal(int row, int x, const uint8_t* bytes, int n) {
    if (!Clip(row, x, n))
      return;
    std::memcpy(image->SetOffset(x, row), bytes + (x < 0 ? -x : 0), static_cast<size_t>(n));
  }
  void Run(int row, int x, const uint8_t* value, int n) {
    if (!Clip(row, x, n))
      return;
    std::memset(image->SetOffset(x, row), value[0], static_cast<size_t>(n));
  }
  void RunWord(int row, int x, const uint8_t* pair, int n) {
    if (row < 0 || row >= height)
      return;
    uint8_t* line = image->SetOffset(0, row);
    int stop = std::min(width, x + 2 * n);
    for (int i = std::max(x, 0); i < stop; ++i)
      line[i] = pair[(i - x) & 1];
  }

private:
  IMAGE* image;
  int width;
  int height;

  // Cuts the span (x, n) of a row to the image; false when nothing is left.
  bool Clip(int row, int& x, int& n) const {
    if (row < 0 || row >= height || n <= 0)
      return false;
    int stop = std::min(width, x + n);
    if (x < 0)
      x = 0;
    n = stop - x;
    return n > 0;
  }
};

// Stores colours into a palette, 6-bit components scaled to 8 bits.
class PALETTESINK {
public:
  PALETTESINK(uint8_t* entries, bool eightBit) : entries(entries), eightBit(eightBit) {}
  void Color(int index, const uint8_t* rgb) {
    for (int k = 0; k < 3; ++k)
      entries[3 * index + k] = eightBit ? rgb[k] : static_cast<uint8_t>(rgb[k] << 2);
  }

private:
  uint8_t* entries;
  bool eightBit;
};

// Decodes a pixel chunk as the given type into the image.
int ApplyToImage(IMAGE* img, FLICCHUNK* chunk, int type) {
  if (img == nullptr || chunk == nullptr || !img->IsCreated())
    return 0;
  IMAGESINK sink(img);
  FLICWALKER walker(chunk->data, chunk->size - FLIC_CHUNK_HEADER_SIZE, img->GetWidth(), img->GetHeight());
  return walker.Pixels(type, sink);
}

} // namespace

FLICFILE::FLICFILE() : palette(new RGBPALETTE) {}

FLICFILE::~FLICFILE() {
  DestroyFrames();
  CloseFile();
  DestroyImage();
  delete palette;
}

int FLICFILE::GetImageWidth() const {
  return GetWord(header + 8);
}

int FLICFILE::GetImageHeight() const {
  return GetWord(header + 10);
}

const FLICFRAME* FLICFILE::GetFrameRecord(int index) const {
  if (frames == nullptr || index < 0 || index >= numFrames)
    return nullptr;
  return &frames[index];
}

void FLICFILE::CloseFile() {
  if (file != nullptr)
    fileSystem.Close(file);
  file = nullptr;
}

void FLICFILE::DestroyImage() {
  delete image;
  image = nullptr;
}

void FLICFILE::DestroyFrames() {
  if (frames != nullptr) {
    for (int i = 0; i < numFrames; ++i) {
      FLICFRAME& frame = frames[i];
      if (frame.chunks == nullptr)
        continue;
      for (int c = 0; c < frame.numChunks; ++c)
        delete[] frame.chunks[c].data;
      delete[] frame.chunks;
    }
    delete[] frames;
  }
  frames = nullptr;
  numFrames = 0;
}

int FLICFILE::Load(const char* fileName) {
  DestroyImage();
  DestroyFrames();
  CloseFile();
  currentFrame = 0;
  missingBytes = 0;
  clearColor = 0;
  if (fileName == nullptr)
    return 0;
  file = fileSystem.Open(fileName, FILE_BINARY);
  if (file == nullptr)
    return 0;
  fileSize = fileSystem.GetSize(file);
  if (!ReadHeader()) {
    CloseFile();
    return 0;
  }
  int count = GetWord(header + 6);
  // Every frame takes at least its 16-byte header.
  if (static_cast<int64_t>(count) * FLIC_FRAME_HEADER_SIZE > fileSize - FLIC_HEADER_SIZE) {
    errorHandler.SetError(ERROR_INVALID);
    CloseFile();
    return 0;
  }
  if (count > 0) {
    frames = new (std::nothrow) FLICFRAME[static_cast<size_t>(count)]();
    if (frames == nullptr) {
      errorHandler.SetError(ERROR_MEMORY);
      CloseFile();
      return 0;
    }
  }
  numFrames = count;
  // A failed load leaves nothing to play, not even the frames read so far.
  for (int i = 0; i < count; ++i) {
    if (!ReadFrame(i)) {
      CloseFile();
      DestroyFrames();
      return 0;
    }
  }
  defaultSpeed = static_cast<int16_t>(GetWord(header + 16));
  CloseFile();
  CreateImage();
  return 1;
}

int FLICFILE::ReadHeader() {
  if (file == nullptr || !fileSystem.Read(file, header, FLIC_HEADER_SIZE))
    return 0;
  int type = GetWord(header + 4);
  if (type != FLIC_TYPE_FLI && type != FLIC_TYPE_FLC) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  flcFlag = type == FLIC_TYPE_FLC ? 1 : 0;
  if (static_cast<int64_t>(GetImageWidth()) * GetImageHeight() > FLIC_MAX_PIXELS) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  return 1;
}

int FLICFILE::ReadFrame(int index) {
  if (file == nullptr || frames == nullptr || index < 0 || index >= numFrames)
    return 0;
  int64_t start = fileSystem.GetPos(file);
  uint8_t head[FLIC_FRAME_HEADER_SIZE];
  if (!fileSystem.Read(file, head, sizeof head))
    return 0;
  int type = GetWord(head + 4);
  if (type == FLIC_PREFIX_TYPE || type == FLIC_PREFIX_TYPE_OLD) {
    int64_t size = GetLong(head);
    // The prefix must leave room for the frame header after it.
    if (size < FLIC_FRAME_HEADER_SIZE || start + size + FLIC_FRAME_HEADER_SIZE > fileSize) {
      errorHandler.SetError(ERROR_INVALID);
      return 0;
    }
    fileSystem.Seek(file, static_cast<int64_t>(size) - FLIC_FRAME_HEADER_SIZE, 1);
    start += size;
    if (!fileSystem.Read(file, head, sizeof head))
      return 0;
  } else if (type != FLIC_FRAME_TYPE) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  int64_t size = GetLong(head);
  frameEnd = start + size;
  // A frame lies in the file; the last one may lack the pad byte that evens
  // its size.
  if (size < FLIC_FRAME_HEADER_SIZE || frameEnd > fileSize + 1) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (frameEnd > fileSize)
    missingBytes = static_cast<int>(frameEnd - fileSize);
  int count = GetWord(head + 6);
  if (static_cast<int64_t>(count) * FLIC_CHUNK_HEADER_SIZE > frameEnd - (start + FLIC_FRAME_HEADER_SIZE)) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  FLICFRAME& frame = frames[index];
  if (count > 0) {
    frame.chunks = new (std::nothrow) FLICCHUNK[static_cast<size_t>(count)]();
    if (frame.chunks == nullptr) {
      errorHandler.SetError(ERROR_MEMORY);
      return 0;
    }
  }
  frame.numChunks = static_cast<uint16_t>(count);
  for (int c = 0; c < count; ++c)
    if (!ReadChunk(&frame.chunks[c]))
      return 0;
  // The frame's size, not the end of its last chunk, says where the next
  // frame starts: writers pad odd chunks at the frame's end.
  if (frameEnd <= fileSize)
    fileSystem.Seek(file, frameEnd, 0);
  return 1;
}

int FLICFILE::ReadChunk(FLICCHUNK* chunk) {
  if (file == nullptr || chunk == nullptr)
    return 0;
  int64_t start = fileSystem.GetPos(file);
  uint8_t head[FLIC_CHUNK_HEADER_SIZE];
  if (start + FLIC_CHUNK_HEADER_SIZE > std::min(frameEnd, fileSize) ||
      !fileSystem.Read(file, head, sizeof head)) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  int64_t size = GetLong(head);
  // A chunk smaller than its header would never move the reading on.
  if (size < FLIC_CHUNK_HEADER_SIZE || start + size > frameEnd) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  int64_t dataSize = size - FLIC_CHUNK_HEADER_SIZE;
  int64_t present = std::min(dataSize, fileSize - (start + FLIC_CHUNK_HEADER_SIZE));
  int64_t missing = dataSize - present;
  // Only a pad byte may be missing (taken as 0), and only from a chunk of
  // even size.
  if (missing > 0 && (missing > 1 || (size & 1) != 0)) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  chunk->size = static_cast<int32_t>(size);
  chunk->type = static_cast<uint16_t>(GetWord(head + 4));
  if (dataSize > 0) {
    chunk->data = new (std::nothrow) uint8_t[static_cast<size_t>(dataSize)]();
    if (chunk->data == nullptr) {
      errorHandler.SetError(ERROR_MEMORY);
      return 0;
    }
    if (present > 0 && !fileSystem.Read(file, chunk->data, static_cast<size_t>(present)))
      return 0;
  }
  return 1;
}

int FLICFILE::CreateImage() {
  DestroyImage();
  if (GetNumFrames() == 0)
    return 0;
  image = new (std::nothrow) IMAGE(IMAGE_TOP_DOWN);
  if (image == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  if (!image->Create(IMAGE_FORMAT_8BIT, GetImageWidth(), GetImageHeight())) {
    DestroyImage();
    return 0;
  }
  // Delta frames change only what they name; start them from colour 0.
  image->Clear(clearColor);
  SetFrame(0);
  return 1;
}

int FLICFILE::SetDisplay(int newDisplay) {
  DestroyImage();
  display = newDisplay;
  if (GetNumFrames() == 0)
    return 1;
  int previous = currentFrame;
  if (!CreateImage())
    return 0;
  currentFrame = 0;
  return SetFrame(previous);
}

int FLICFILE::SetFrame(int n) {
  int count = GetNumFrames();
  if (count == 0)
    return 0;
  n = std::clamp(n, 0, count - 1);
  if (n < currentFrame)
    currentFrame = 0;
  while (currentFrame < n)
    if (!PlayFrame(1))
      return 0;
  return 1;
}

int FLICFILE::PlayFrame(int advance) {
  if (GetNumFrames() == 0)
    return 0;
  if (image == nullptr && !SetDisplay(display))
    return 0;
  if (image == nullptr)
    return 0;
  if (currentFrame < 0 || currentFrame >= numFrames)
    currentFrame = 0;
  image->SetOffset(0, 0);
  FLICFRAME& frame = frames[currentFrame];
  for (int c = 0; c < frame.numChunks; ++c)
    if (!ApplyChunk(&frame.chunks[c]))
      return 0;
  if (advance != 0)
    ++currentFrame;
  return 1;
}

int FLICFILE::ApplyChunk(FLICCHUNK* chunk) {
  switch (chunk->type) {
  case FLIC_CHUNK_COLOR_8BIT:
    return DoColor(palette, chunk, 1);
  case FLIC_CHUNK_COLOR_6BIT:
    return DoColor(palette, chunk, 0);
  case FLIC_CHUNK_BYTE_DELTA:
    return DoLine(image, chunk);
  case FLIC_CHUNK_WORD_DELTA:
    return DoLineWord(image, chunk);
  case FLIC_CHUNK_BLACK:
    return DoBlack(image, chunk);
  case FLIC_CHUNK_BYTE_RUN:
    return DoBRun(image, chunk);
  case FLIC_CHUNK_RAW:
    return DoCopy(image, chunk);
  case FLIC_CHUNK_PREVIEW:
    return DoPreview(image, chunk);
  default:
    return 0;
  }
}

void FLICFILE::GetFirstPalette() {
  if (GetNumFrames() == 0)
    return;
  FLICFRAME& frame = frames[0];
  for (int c = 0; c < frame.numChunks; ++c) {
    FLICCHUNK* chunk = &frame.chunks[c];
    if (chunk->type == FLIC_CHUNK_COLOR_8BIT || chunk->type == FLIC_CHUNK_COLOR_6BIT)
      DoColor(palette, chunk, chunk->type == FLIC_CHUNK_COLOR_8BIT);
  }
}

int FLICFILE::DoColor(RGBPALETTE* pal, FLICCHUNK* chunk, int eightBit) {
  if (pal == nullptr || chunk == nullptr)
    return 0;
  PALETTESINK sink(pal->GetEntry(), eightBit != 0);
  FLICWALKER walker(chunk->data, chunk->size - FLIC_CHUNK_HEADER_SIZE, 0, 0);
  int result = walker.Color(sink);
  palChanged = 1;
  return result;
}

int FLICFILE::DoLine(IMAGE* img, FLICCHUNK* chunk) {
  return ApplyToImage(img, chunk, FLIC_CHUNK_BYTE_DELTA);
}

int FLICFILE::DoLineWord(IMAGE* img, FLICCHUNK* chunk) {
  return ApplyToImage(img, chunk, FLIC_CHUNK_WORD_DELTA);
}

int FLICFILE::DoBRun(IMAGE* img, FLICCHUNK* chunk) {
  return ApplyToImage(img, chunk, FLIC_CHUNK_BYTE_RUN);
}

int FLICFILE::DoCopy(IMAGE* img, FLICCHUNK* chunk) {
  return ApplyToImage(img, chunk, FLIC_CHUNK_RAW);
}

int FLICFILE::DoBlack(IMAGE* img, FLICCHUNK* /*chunk*/) {
  if (img == nullptr)
    return 0;
  img->Clear(clearColor);
  return 1;
}

int FLICFILE::DoPreview(IMAGE* /*img*/, FLICCHUNK* /*chunk*/) {
  return 1;
}
