// GIFANIMWRITER: writes a GIF 89a animation frame by frame onto an open file,
// as the frames come, keeping only the previous frame: each frame holds only
// the rectangle whose shown colours changed, with its delay, and a local
// colour table when its palette is not the first frame's. The pixels go
// through the GIF writer's own LZW encoder. It loops forever.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/image.h"
#include "imageio/giffiletool.h"

class GIFANIMWRITER : private GIFFILETOOL {
public:
  GIFANIMWRITER() : GIFFILETOOL(nullptr), canvas(IMAGE_TOP_DOWN) {}

  // Writes nothing yet: the first frame brings the global colour table.
  bool Start(FILE* file, int width, int height);
  // One frame: width x height colour indices row by row, 256 colours of
  // 8-bit red, green and blue, and how long it shows, in hundredths of a
  // second. False when the file cannot take it.
  bool AddFrame(const uint8_t* pixels, const uint8_t* rgb, int delayCs);
  // The trailer; false when any write failed.
  bool Finish();
  int Frames() const { return frames; }

  // The rectangle (x, y, w, h) of pixels whose colour differs between the
  // two frames; false when none does.
  static bool ChangedRect(const uint8_t* before, const uint8_t* beforeRgb, const uint8_t* pixels,
                          const uint8_t* rgb, int width, int height, int rect[4]);

private:
  bool Put(const void* bytes, size_t n);

  IMAGE canvas; // the frame being encoded, for the encoder
  int width = 0;
  int height = 0;
  int frames = 0;
  bool failed = false;
  std::vector<uint8_t> globalRgb;
  std::vector<uint8_t> previous;
  std::vector<uint8_t> previousRgb;
};
