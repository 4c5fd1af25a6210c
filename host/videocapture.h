// VIDEOCAPTURE: what the monitor shows, frame by frame, as an animated GIF or
// an FLC file (chosen by the name's extension): every shown frame, or one
// in N, timed at the display's 70 Hz. Frames go to the file as they come,
// into a temporary file beside the target that Finish renames into place,
// so memory stays bounded however long the run and no half file is left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/pc/monitor.h"

class FILEREPLACE;
class FLICWRITER;
class GIFANIMWRITER;

class VIDEOCAPTURE {
public:
  enum class KIND : uint8_t { GIF, FLC };
  static constexpr int MAX_STEP = 10000;

  // The kind a video file name asks for; false with a message when it ends
  // neither in .gif nor in .flc.
  static bool KindOf(const std::string& fileName, KIND& kind, std::string& error);

  // Captures from frame firstFrame on, then every step-th frame.
  VIDEOCAPTURE(std::string fileName, int step, uint64_t firstFrame = 1);
  VIDEOCAPTURE(const VIDEOCAPTURE&) = delete;
  VIDEOCAPTURE& operator=(const VIDEOCAPTURE&) = delete;
  ~VIDEOCAPTURE();

  // After frame number frame has been shown: reads the monitor when the
  // frame is due. On the program's thread.
  void OnFrameShown(uint64_t frame, MONITOR& monitor);
  // Completes the file and puts it in place; false with a message when it
  // could not be written or holds no frame.
  bool Finish(std::string& error);

  const std::string& FileName() const { return fileName; }
  uint64_t FramesWritten() const { return written; }

  // The delay in hundredths of a second of the k-th captured frame (from
  // 0) that shows for step refreshes at 70 Hz: rounded so that the total
  // stays on time.
  static int GifDelay(uint64_t k, int step);
  // The speed of an FLC file in milliseconds a frame.
  static int FlcSpeed(int step);

private:
  bool Open(const MONITORPICTURE& picture);
  void Fail(const std::string& why);

  std::string fileName;
  std::unique_ptr<FILEREPLACE> replace; // the temporary file beside the target
  KIND kind = KIND::GIF;
  int step = 1;
  uint64_t firstFrame = 1;
  FILE* file = nullptr;
  std::unique_ptr<GIFANIMWRITER> gif;
  std::unique_ptr<FLICWRITER> flc;
  MONITORPICTURE picture; // reused: no allocation per frame
  int width = 0, height = 0;
  uint8_t rgb[768] = {};
  uint64_t written = 0;
  bool ended = false; // a failure, a change of mode or the frame limit
  std::string failure;
};
