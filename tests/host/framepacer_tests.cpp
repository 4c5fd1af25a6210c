// FRAMEPACER: at most one shown frame per refresh of the emulated display.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/framepacer.h"

TEST(FramePacer, OneFramePerRefreshOfTheEmulatedDisplay) {
  // Refreshes start every 1/70 s: 0, 14286, 28572, 42858 ... microseconds.
  EXPECT_EQ(FRAMEPACER::RefreshStart(0), 0);
  EXPECT_EQ(FRAMEPACER::RefreshStart(1), 14286);
  EXPECT_EQ(FRAMEPACER::RefreshStart(70), 1000000);
  FRAMEPACER pacer;
  struct Step {
    int64_t shownAt, due;
  };
  const Step steps[] = {
      {0, 0},           // the first of its refresh goes on
      {1000, 14286},    // a second in the same refresh waits for the next
      {14300, 28572},   // it went on at the next refresh: this one waits again
      {40000, 42858},   // still in the refresh of the last one shown
      {100000, 100000}, // slower than the display: never held back further
      {114300, 114300}, {114400, 128572},
  };
  for (const Step& s : steps)
    EXPECT_EQ(pacer.DueAt(s.shownAt), s.due) << "frame at " << s.shownAt;
}
