// GRAFIX::PlayFLIC: plays an animation on the screen with its own timing,
// frame range, looping and a callback that may stop it.
#include "graphics/grafix.h"
#include "imageio/flicfile.h"

namespace {

// Player flags.
constexpr int PLAY_ONE_AND_ADVANCE = 1;
constexpr int PLAY_LOOP = 2;
constexpr int PLAY_ONE = 4;
constexpr int PLAY_ALL = 8;

} // namespace

void GRAFIX::PlayFLIC(FLICFILE* flic, int x1, int y1, int x2, int y2, int dx, int dy, int first, int last,
                      int flags, FLICCALLBACK callback) {
  if (driver == nullptr || flic == nullptr)
    return;
  int w = x2 - x1 + 1;
  int h = y2 - y1 + 1;
  int display = flic->GetDisplay();
  // Decodes the current frame, waits if asked and shows it; false when the
  // frame cannot be decoded (nothing is shown then).
  auto show = [&](int advance, int delay) {
    if (!flic->PlayFrame(advance))
      return false;
    if (delay >= 0)
      WaitForRetrace(delay);
    if (flic->IsPalChanged()) {
      SetPalette(display, flic->GetPalette());
      flic->PalProcessed();
    }
    DisplayImage(display, flic->GetImage(), x1, y1, w, h, dx, dy);
    return true;
  };
  if (flags & PLAY_ONE_AND_ADVANCE) {
    show(1, -1);
    return;
  }
  if (flags & PLAY_ONE) {
    show(0, -1);
    return;
  }
  int n = flic->GetNumFrames();
  if (n == 0)
    return;
  if (flags & PLAY_ALL) {
    first = 0;
    last = n - 1;
  } else {
    if (first >= n)
      return;
    if (last >= n)
      last %= n;
  }
  int delay = flic->GetSpeed() != -1 ? flic->GetSpeed() : (flic->IsFLCFile() ? 1 : flic->GetDefaultSpeed());
  if (!flic->SetFrame(first))
    return;
  int loops = 0;
  for (;;) {
    // A frame that cannot be decoded would never move the animation on.
    if (!show(1, delay))
      return;
    if (callback != nullptr && callback(flic) != 0)
      return;
    if (flic->GetFrame() > last) {
      if (!(flags & PLAY_LOOP))
        return;
      if (!flic->SetFrame(first))
        return;
      ++loops;
      if (flic->GetLoopLimit() >= 0 && loops >= flic->GetLoopLimit())
        return;
    }
  }
}
