// ANIMIMAGE: an image that shows one of several recorded frames. Frame 0 is
// kept whole as the base image; every other frame is a run-length record of
// its differences from the base. Also reads and writes the animation file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "graphics/image.h"

// One recorded frame. runCount -1: data is the whole frame, uncompressed.
// Otherwise data is runCount runs, each a signed 16-bit little-endian count:
// negative, skip -count bytes that equal the base; else count literal bytes.
struct ANIMFRAME {
  int runCount = 0;
  int dataSize = 0;
  uint8_t* data = nullptr;
};

// Longest run of either kind.
constexpr int ANIM_MAX_RUN = 0x7FFF;

class ANIMIMAGE : public IMAGE {
public:
  ANIMIMAGE();
  ~ANIMIMAGE() override;

  // Replaces the records by count empty ones; 0 when that fails (numFrames
  // then keeps its value, but there are no records).
  int CreateFrames(int count);
  void DestroyFrame(ANIMFRAME* frame);
  // Frees every record; numFrames is left as it was.
  void DestroyFrames();
  // A zero-filled base image of the image's size; 0 if that is empty or no memory.
  int CreateBaseImage();
  void DestroyBaseImage();
  // Copies the block of the source at (x, y), as large as this image, into the
  // base image. A block that does not lie wholly inside the source is ignored.
  void SetBaseImage(IMAGE* source, int x, int y);
  // Records frame index from the block of the source at (x, y); frame 0 is the base.
  void RecordFrame(int index, IMAGE* source, int x, int y);
  // Shows frame index in the image's own pixels.
  void SetFrame(int index);
  void Destroy() override;

  int Save(const char* fileName);
  // Replaces this object by the file's animation; 0 for a missing, foreign,
  // truncated or inconsistent file (the object is then empty).
  int Load(const char* fileName);

  // The number of frames that have records (0 when there are none).
  int GetNumFrames() const { return frames != nullptr ? numFrames : 0; }
  const ANIMFRAME* GetFrameRecord(int index) const;
  const uint8_t* GetBaseImage() const { return baseImage; }

protected:
  int numFrames = 0;
  ANIMFRAME* frames = nullptr;
  uint8_t* baseImage = nullptr;

private:
  // Bytes of one frame: bytesPerRow * height.
  int FrameBytes() const { return bytesPerRow * height; }
  bool BlockFits(IMAGE* source, int x, int y) const;
  void CopyBlock(IMAGE* source, int x, int y, uint8_t* target);
  int LoadFrom(FILE* file);
};
