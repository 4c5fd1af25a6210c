// MYTIMER on the machine's clock: frame rates and the calendar.
#include <gtest/gtest.h>

#include "platform/mytimer.h"
#include "tests/support/pcfixture.h"

using Timer = PCTEST;

TEST_F(Timer, FrameRates) {
  MANUALCLOCK clock;
  pc.SetClock(&clock);
  struct Case {
    int64_t startUs, endUs;
    int32_t frames;
    double rate;
  };
  const Case cases[] = {
      {0, 9999, 500, 0.0},            // start and end in the same hundredth
      {0, 10000000, 250, 25.0},       // 250 frames over 1000 ticks
      {5000000, 15000000, 0, 0.0},    // no frames
      {20000, 50000, 1, 100.0 / 3.0}, // 3 ticks
  };
  for (const Case& c : cases) {
    MYTIMER timer;
    clock.Set(c.startUs);
    timer.StartTimer();
    clock.Set(c.endUs);
    timer.EndTimer();
    EXPECT_DOUBLE_EQ(timer.GetFrameRate(c.frames), c.rate) << c.startUs << ".." << c.endUs;
  }
}

TEST_F(Timer, DateAndTimeComeFromTheCalendar) {
  MANUALCLOCK clock;
  PCCALENDAR c;
  c.year = 1996;
  c.month = 11;
  c.day = 23;
  c.hour = 17;
  c.minute = 42;
  c.second = 9;
  clock.SetCalendar(c);
  pc.SetClock(&clock);
  MYTIMER timer;
  DATETIME d;
  timer.GetDateTime(&d);
  EXPECT_EQ(d.year, 1996);
  EXPECT_EQ(d.month, 11);
  EXPECT_EQ(d.day, 23);
  EXPECT_EQ(d.hour, 17);
  EXPECT_EQ(d.minute, 42);
  timer.GetDateTime(nullptr);
}
