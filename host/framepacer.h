// FRAMEPACER: holds a program that shows frames faster than the emulated
// display refreshes to one frame per refresh (70 a second), as the monitor
// would have shown them; loops that move a fixed step per frame then move
// as fast as they were made to. A frame that is the first of its refresh
// goes on at once, so a slower loop is not slowed further.
#pragma once

#include <cstdint>
#include <limits>

class FRAMEPACER {
public:
  // For a frame shown at nowUs (the machine's clock): the time it must wait
  // for, nowUs itself when it may go on at once.
  int64_t DueAt(int64_t nowUs);

  // When refresh number n of the display starts.
  static int64_t RefreshStart(int64_t n);

private:
  int64_t lastRefresh = std::numeric_limits<int64_t>::min(); // refresh of the last frame
};
