// One frame per refresh of the emulated display.
#include "host/framepacer.h"

#include "platform/pc/vgastatus.h"

int64_t FRAMEPACER::RefreshStart(int64_t n) {
  // The first microsecond whose refresh number (VGASTATUS::FrameAt) is n.
  const int64_t perSecond = VGASTATUS::FRAMES_PER_SECOND;
  return (n * 1000000 + perSecond - 1) / perSecond;
}

int64_t FRAMEPACER::DueAt(int64_t nowUs) {
  int64_t refresh = VGASTATUS::FrameAt(nowUs);
  if (refresh > lastRefresh) {
    lastRefresh = refresh;
    return nowUs;
  }
  ++lastRefresh;
  return RefreshStart(lastRefresh);
}
