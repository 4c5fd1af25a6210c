// PCCLOCK: where the emulated PC takes its time from. The machine's tick
// clock, the 70 Hz retrace and the calendar services all read one clock, so
// that a test can replace the host's clock by a manual one.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// Calendar date and time of day, as the DOS services report them.
struct PCCALENDAR {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t dayOfWeek = 2; // 0 Sunday
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

class PCCLOCK {
public:
  virtual ~PCCLOCK() = default;
  // Microseconds since the last Restart; never decreases. May be called from any thread.
  virtual int64_t NowMicroseconds() = 0;
  virtual void Restart() = 0;
  virtual PCCALENDAR ReadCalendar() = 0;
};

// The host's monotonic clock and local calendar.
class HOSTCLOCK : public PCCLOCK {
public:
  HOSTCLOCK() { Restart(); }
  int64_t NowMicroseconds() override;
  void Restart() override;
  PCCALENDAR ReadCalendar() override;

private:
  std::atomic<int64_t> startNs{0};
};

// A clock that moves only when told to; each reading may also advance it by
// a fixed step, so that a program busy-waiting on the clock makes progress.
class MANUALCLOCK : public PCCLOCK {
public:
  int64_t NowMicroseconds() override { return nowUs.fetch_add(stepUs.load()); }
  void Restart() override { nowUs = 0; }
  PCCALENDAR ReadCalendar() override { return calendar; }

  void Set(int64_t us) { nowUs = us; }
  void Advance(int64_t us) { nowUs += us; }
  void SetStepPerReading(int64_t us) { stepUs = us; }
  void SetCalendar(const PCCALENDAR& c) { calendar = c; }

private:
  std::atomic<int64_t> nowUs{0};
  std::atomic<int64_t> stepUs{0};
  PCCALENDAR calendar;
};
