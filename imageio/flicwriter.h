// FLICWRITER: writes an FLC animation frame by frame onto an open file, as
// the frames come, keeping only the previous frame: each frame's colours as
// the entries that changed, its pixels as the smallest of a byte-run frame,
// a raw frame or a word delta from the previous frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class FLICWRITER {
public:
  // The frame count is a 16-bit field of the header.
  static constexpr int MAX_FRAMES = 65535;

  FLICWRITER() = default;
  FLICWRITER(const FLICWRITER&) = delete;
  FLICWRITER& operator=(const FLICWRITER&) = delete;

  // Writes the header (completed by Finish) onto the open file, which the
  // writer does not own, at its start. speedMs: the time of one frame.
  bool Start(FILE* file, int width, int height, int speedMs);
  // One frame: width x height colour indices row by row and 256 colours of
  // 8-bit red, green and blue. False when the file cannot take it or it
  // would be frame MAX_FRAMES + 1.
  bool AddFrame(const uint8_t* pixels, const uint8_t* rgb);
  // Puts the frame count and the file size into the header.
  bool Finish();
  int Frames() const { return frames; }

  // The chunk encoders, each the data of one chunk without its header.
  // A byte-run frame of the whole image.
  static void EncodeByteRun(const uint8_t* pixels, int width, int height, std::vector<uint8_t>& out);
  // A word delta from previous to current; false when nothing changed.
  static bool EncodeWordDelta(const uint8_t* previous, const uint8_t* current, int width, int height,
                              std::vector<uint8_t>& out);
  // The 8-bit colours that differ from previous (all of them without one);
  // false when none does.
  static bool EncodeColors(const uint8_t* previous, const uint8_t* current, std::vector<uint8_t>& out);

private:
  bool Put(const std::vector<uint8_t>& bytes);
  void AddChunk(int type, const std::vector<uint8_t>& data);

  FILE* file = nullptr;
  int width = 0;
  int height = 0;
  int frames = 0;
  int64_t size = 0;        // bytes written so far
  int64_t secondFrame = 0; // where frame 2 starts, for the header
  std::vector<uint8_t> previous;
  std::vector<uint8_t> previousRgb;
  // Reused from frame to frame.
  std::vector<uint8_t> frame, chunk, candidate;
  int chunkCount = 0;
  bool failed = false;
};
