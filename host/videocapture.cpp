// Video captures: the monitor's picture through the DAC into the GIF or FLC
// writer, through a temporary file beside the target.
#include "host/videocapture.h"

#include <strings.h>

#include <cstring>

#include "imageio/flicwriter.h"
#include "imageio/gifanimwriter.h"
#include "platform/filereplace.h"
#include "platform/pc/vgastatus.h"

namespace {

// The name must be longer than the ending, so a bare ".gif" does not match. Case is ignored.
bool EndsWith(const std::string& name, const char* ending) {
  const size_t n = std::strlen(ending);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

} // namespace

bool VIDEOCAPTURE::KindOf(const std::string& fileName, KIND& kind, std::string& error) {
  if (EndsWith(fileName, ".gif")) {
    kind = KIND::GIF;
    return true;
  }
  if (EndsWith(fileName, ".flc")) {
    kind = KIND::FLC;
    return true;
  }
  error = "'" + fileName + "' ends neither in .gif nor in .flc";
  return false;
}

// The delay is the difference between two rounded points in time, so rounding errors do not add
// up. At 70 Hz and step 1 the points are 0, 1, 3, 4, 6, 7, 9, 10: the delays alternate between 1
// and 2, and seven frames take exactly 10 hundredths.
int VIDEOCAPTURE::GifDelay(uint64_t k, int step) {
  const uint64_t rate = VGASTATUS::FRAMES_PER_SECOND;
  auto at = [&](uint64_t n) { return (n * static_cast<uint64_t>(step) * 100 + rate / 2) / rate; };
  return static_cast<int>(at(k + 1) - at(k));
}

// Rounded to the nearest millisecond: at 70 Hz, step 1 gives 14 and step 2 gives 29.
int VIDEOCAPTURE::FlcSpeed(int step) {
  const int rate = VGASTATUS::FRAMES_PER_SECOND;
  return (step * 1000 + rate / 2) / rate;
}

// A step below 1 becomes 1, because OnFrameShown divides by it. A name with neither ending leaves
// kind at GIF, and the message is dropped.
VIDEOCAPTURE::VIDEOCAPTURE(std::string name, int everyStep, uint64_t first)
    : fileName(std::move(name)), step(everyStep < 1 ? 1 : everyStep), firstFrame(first) {
  std::string ignored;
  KindOf(fileName, kind, ignored);
}

VIDEOCAPTURE::~VIDEOCAPTURE() = default; // an unfinished file is abandoned

// The first reason is kept, since later errors may only follow from it. Setting ended stops
// further frames.
void VIDEOCAPTURE::Fail(const std::string& why) {
  if (failure.empty())
    failure = why;
  ended = true;
}

// Called for the first graphics frame that is due, because the picture's size is not known
// earlier. That size then holds for the whole file.
bool VIDEOCAPTURE::Open(const MONITORPICTURE& p) {
  replace = std::make_unique<FILEREPLACE>(fileName);
  file = replace->Open();
  if (file == nullptr) {
    Fail(replace->GetError());
    return false;
  }
  width = p.width;
  height = p.height;
  bool ok = false;
  if (kind == KIND::GIF) {
    gif = std::make_unique<GIFANIMWRITER>();
    ok = gif->Start(file, width, height);
  } else {
    flc = std::make_unique<FLICWRITER>();
    ok = flc->Start(file, width, height, FlcSpeed(step));
  }
  if (!ok)
    Fail("cannot write '" + fileName + "'");
  return ok;
}

void VIDEOCAPTURE::OnFrameShown(uint64_t frame, MONITOR& monitor) {
  // The comparison with firstFrame must come before the unsigned subtraction, which would wrap.
  // With firstFrame 1 and step 3, frames 1, 4 and 7 are due.
  if (ended || frame < firstFrame || (frame - firstFrame) % static_cast<uint64_t>(step) != 0)
    return;
  monitor.Read(picture);
  // Text screens are skipped without ending the capture, and written does not advance for them.
  if (picture.kind != PCDISPLAYKIND::GRAPHICS || picture.width <= 0 || picture.height <= 0)
    return;
  if (file == nullptr && !Open(picture))
    return;
  // This ends the capture without setting failure, so Finish still puts the frames written so far
  // in place. The frame limit below works the same way.
  if (picture.width != width || picture.height != height) {
    std::fprintf(stderr, "video %s ends at frame %llu: the screen mode changed\n", fileName.c_str(),
                 static_cast<unsigned long long>(frame));
    ended = true;
    return;
  }
  if (kind == KIND::FLC && flc->Frames() >= FLICWRITER::MAX_FRAMES) {
    std::fprintf(stderr, "video %s ends at frame %llu: an FLC file holds at most %d frames\n",
                 fileName.c_str(), static_cast<unsigned long long>(frame), FLICWRITER::MAX_FRAMES);
    ended = true;
    return;
  }
  for (int i = 0; i < 256; ++i)
    picture.ColorOf(static_cast<uint8_t>(i), rgb + 3 * i);
  // written is the index of this frame in the file, which GifDelay needs; it goes up only after a
  // successful write.
  const bool ok = kind == KIND::GIF ? gif->AddFrame(picture.pixels.data(), rgb, GifDelay(written, step))
                                    : flc->AddFrame(picture.pixels.data(), rgb);
  if (!ok) {
    Fail("cannot write '" + fileName + "'");
    return;
  }
  ++written;
}

bool VIDEOCAPTURE::Finish(std::string& error) {
  if (file == nullptr) {
    error = failure.empty() ? "no frame was shown: nothing to put in " + fileName : failure;
    return false;
  }
  // After a failure the writer's own Finish is not called, and the temporary file is abandoned
  // below.
  const bool ok = failure.empty() && (kind == KIND::GIF ? gif->Finish() : flc->Finish());
  file = nullptr;
  if (!ok) {
    replace->Abandon();
    error = failure.empty() ? "cannot write " + fileName : failure;
    return false;
  }
  if (!replace->Commit()) {
    error = replace->GetError();
    return false;
  }
  return true;
}
