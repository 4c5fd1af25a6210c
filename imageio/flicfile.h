// FLICFILE: a whole FLI or FLC animation held in memory, chunk by chunk, and
// played frame by frame into an 8-bit image with the animation's own palette.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/myobject.h"

class IMAGE;
class RGBPALETTE;
class COLORTABLE;

constexpr int FLIC_HEADER_SIZE = 128;
constexpr int FLIC_FRAME_HEADER_SIZE = 16;
constexpr int FLIC_CHUNK_HEADER_SIZE = 6;

constexpr int FLIC_TYPE_FLI = 0xAF11;
constexpr int FLIC_TYPE_FLC = 0xAF12;
constexpr int FLIC_FRAME_TYPE = 0xF1FA;
// Chunks that may stand before a frame and are skipped by their size.
constexpr int FLIC_PREFIX_TYPE = 0xF100;
constexpr int FLIC_PREFIX_TYPE_OLD = 0x00A1;

// Chunk types inside a frame.
constexpr int FLIC_CHUNK_COLOR_8BIT = 4;
constexpr int FLIC_CHUNK_WORD_DELTA = 7;
constexpr int FLIC_CHUNK_COLOR_6BIT = 11;
constexpr int FLIC_CHUNK_BYTE_DELTA = 12;
constexpr int FLIC_CHUNK_BLACK = 13;
constexpr int FLIC_CHUNK_BYTE_RUN = 15;
constexpr int FLIC_CHUNK_RAW = 16;
constexpr int FLIC_CHUNK_PREVIEW = 18;

// The largest frame image accepted (width x height). Far beyond any real
// animation, and it keeps a forged header from asking for gigabytes.
constexpr int64_t FLIC_MAX_PIXELS = int64_t{4096} * 4096;

// One chunk as stored: size includes the 6-byte chunk header; data holds the
// size - 6 bytes that follow it in the file.
struct FLICCHUNK {
  int32_t size = 0;
  uint16_t type = 0;
  uint8_t* data = nullptr;
};

// One frame: its chunks in file order.
struct FLICFRAME {
  uint16_t numChunks = 0;
  FLICCHUNK* chunks = nullptr;
};

class FLICFILE : public MYOBJECT {
public:
  FLICFILE();
  FLICFILE(const FLICFILE&) = delete;
  FLICFILE& operator=(const FLICFILE&) = delete;
  ~FLICFILE() override;

  // Reads every frame of the file into memory and creates the frame image.
  // 0 for a missing file, a foreign type, counts or sizes the file cannot
  // hold, or a frame that cannot be read; frames read before stay.
  int Load(const char* fileName);
  int ReadHeader();
  int ReadFrame(int index);
  int ReadChunk(FLICCHUNK* chunk);
  void DestroyFrames();

  // The frame image at the animation's size, cleared, at frame 0; 0 without
  // frames or memory.
  int CreateImage();
  // Keeps the display for the player and makes a new frame image that shows
  // the same frame as before.
  int SetDisplay(int newDisplay);
  // Plays forward (from frame 0 when going back) until frame n, clamped to
  // the animation, is the next to be applied; 0 when a frame fails on the way.
  int SetFrame(int n);
  // Applies the current frame's chunks (wrapping to frame 0 after the last)
  // and, if advance is non-zero, moves on; 0 at the first bad chunk.
  int PlayFrame(int advance);
  // Applies the colour chunks of frame 0 to the animation's palette.
  void GetFirstPalette();
  // Rewrites the stored chunks once so that their pixels and colours refer to
  // the target palette (black chunks then clear to colour 0's match); 0
  // without a target or without memory.
  int Convert(RGBPALETTE* target);

  // Chunk operations; 1 when the chunk was applied whole.
  int DoColor(RGBPALETTE* pal, FLICCHUNK* chunk, int eightBit);
  int DoLine(IMAGE* img, FLICCHUNK* chunk);
  int DoLineWord(IMAGE* img, FLICCHUNK* chunk);
  int DoBRun(IMAGE* img, FLICCHUNK* chunk);
  int DoCopy(IMAGE* img, FLICCHUNK* chunk);
  int DoBlack(IMAGE* img, FLICCHUNK* chunk);
  int DoPreview(IMAGE* img, FLICCHUNK* chunk);
  int ConvertColor(FLICCHUNK* chunk, COLORTABLE* table);
  int ConvertLine(FLICCHUNK* chunk, COLORTABLE* table);
  int ConvertLineWord(FLICCHUNK* chunk, COLORTABLE* table);
  int ConvertBRun(FLICCHUNK* chunk, COLORTABLE* table);
  int ConvertCopy(FLICCHUNK* chunk, COLORTABLE* table);
  int ConvertBlack(FLICCHUNK* chunk, COLORTABLE* table);
  int ConvertPreview(FLICCHUNK* chunk, COLORTABLE* table);

  int GetNumFrames() const { return frames != nullptr ? numFrames : 0; }
  int GetImageWidth() const;
  int GetImageHeight() const;
  IMAGE* GetImage() const { return image; }
  RGBPALETTE* GetPalette() const { return palette; }
  int GetFrame() const { return currentFrame; }
  int GetDisplay() const { return display; }
  int GetDefaultSpeed() const { return defaultSpeed; }
  int GetClearColor() const { return clearColor; }
  int IsFLCFile() const { return flcFlag; }
  int IsPalChanged() const { return palChanged; }
  void PalProcessed() { palChanged = 0; }

  // Read by the graphics system's player: -1 means no limit / the file's speed.
  int GetLoopLimit() const { return loopLimit; }
  void SetLoopLimit(int limit) { loopLimit = limit; }
  int GetSpeed() const { return speedSetting; }
  void SetSpeed(int speed) { speedSetting = speed; }

  // The stored chunks of one frame, or null outside the animation.
  const FLICFRAME* GetFrameRecord(int index) const;
  // The 128 header bytes as read.
  const uint8_t* GetHeader() const { return header; }
  // Bytes the last frame's size claims beyond the end of the file (at most
  // one: a missing pad byte). A chunk that lacks it reads it as 0.
  int GetMissingBytes() const { return missingBytes; }

private:
  uint8_t header[FLIC_HEADER_SIZE] = {};
  int flcFlag = 0;
  int numFrames = 0;
  FLICFRAME* frames = nullptr;
  FILE* file = nullptr;
  int currentFrame = 0;
  IMAGE* image = nullptr;
  RGBPALETTE* palette = nullptr;
  int palChanged = 0;
  int display = 1;
  int defaultSpeed = 0;
  // The index a black chunk clears to: 0, or where Convert moved colour 0.
  int clearColor = 0;
  int loopLimit = -1;
  int speedSetting = -1;

  // Reading state of Load: the file's size and where the frame being read
  // ends (its chunks must lie before that).
  int64_t fileSize = 0;
  int64_t frameEnd = 0;
  int missingBytes = 0;

  void CloseFile();
  void DestroyImage();
  int ApplyChunk(FLICCHUNK* chunk);
  int ConvertChunk(FLICCHUNK* chunk, COLORTABLE* table);
};
