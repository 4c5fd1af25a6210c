// Playing an animation on the screen for flicplay: GRAFIX::PlayFLIC over all
// frames, centred, with Escape (or the loop count) ending it.
#include "tools/flicplayer.h"

#include <algorithm>

#include "graphics/grafix.h"
#include "graphics/image.h"
#include "imageio/flicfile.h"
#include "platform/globals.h"

namespace {

constexpr int PLAY_LOOP = 2;
constexpr int PLAY_ALL = 8;
constexpr int ESCAPE_SCAN_CODE = 0x01;

long long framesShown = 0;

int StopOnEscape(FLICFILE*) {
  ++framesShown;
  return keyboardInput.IsKeyDown(ESCAPE_SCAN_CODE);
}

} // namespace

int RetracesForMilliseconds(int ms) {
  // 70 retraces a second, to the nearest whole one.
  long long retraces = (static_cast<long long>(ms) * 70 + 500) / 1000;
  return static_cast<int>(std::clamp<long long>(retraces, 1, 1 << 20));
}

int RetracesOfFile(const FLICFILE& flic) {
  int speed = flic.GetDefaultSpeed();
  if (flic.IsFLCFile())
    return RetracesForMilliseconds(std::max(speed, 0));
  return std::max(speed, 1);
}

namespace {
const int kModeSizes[][2] = {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
} // namespace

int ModeForSize(int width, int height) {
  for (int m = 0; m < 5; ++m)
    if (width <= kModeSizes[m][0] && height <= kModeSizes[m][1])
      return m + 1;
  return 5;
}

void ModeSize(int mode, int& width, int& height) {
  const int m = mode >= 1 && mode <= 5 ? mode - 1 : 0;
  width = kModeSizes[m][0];
  height = kModeSizes[m][1];
}

int PlayOnScreen(FLICFILE& flic, const FLICPLAYSETTINGS& settings, std::string& message) {
  IMAGE* image = flic.GetImage();
  if (image == nullptr || flic.GetNumFrames() == 0) {
    message = "the animation has no frames to play";
    return 1;
  }
  int mode = settings.mode > 0 ? settings.mode : ModeForSize(image->GetWidth(), image->GetHeight());
  if (!grafix.SetDisplay(&mode)) {
    message = "cannot set screen mode " + std::to_string(mode);
    return 1;
  }
  keyboardInput.Init();
  int display = flic.GetDisplay();
  grafix.ClearDisplay(display, 0);
  int retraces = settings.speedMs >= 0 ? RetracesForMilliseconds(settings.speedMs) : RetracesOfFile(flic);
  // The player waits the speed setting + 1 retraces before each frame.
  flic.SetSpeed(retraces - 1);
  flic.SetLoopLimit(settings.loops > 0 ? settings.loops : -1);
  int w = image->GetWidth();
  int h = image->GetHeight();
  int dx = std::max(0, (grafix.GetWidth(display) - w) / 2);
  int dy = std::max(0, (grafix.GetHeight(display) - h) / 2);
  flic.SetFrame(0);
  framesShown = 0;
  grafix.PlayFLIC(&flic, 0, 0, w - 1, h - 1, dx, dy, 0, 0, PLAY_ALL | PLAY_LOOP, StopOnEscape);
  bool stopped = keyboardInput.IsKeyDown(ESCAPE_SCAN_CODE) != 0;
  // Without Escape the player ends only after its loops, or at a bad frame.
  bool finished = stopped || framesShown == static_cast<long long>(settings.loops) * flic.GetNumFrames();
  keyboardInput.DeInit();
  int text = 0;
  grafix.SetDisplay(&text);
  if (!finished) {
    message = "frame " + std::to_string(flic.GetFrame()) + " of the animation cannot be decoded";
    return 1;
  }
  return 0;
}
