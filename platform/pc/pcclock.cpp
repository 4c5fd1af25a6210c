// The host clock: steady time since start, local calendar.
#include "platform/pc/pcclock.h"

#include <ctime>

namespace {
// The steady clock's zero point is arbitrary, so only the difference between two results means
// anything.
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
} // namespace

int64_t HOSTCLOCK::NowMicroseconds() {
  return (SteadyNs() - startNs.load()) / 1000;
}

void HOSTCLOCK::Restart() {
  startNs = SteadyNs();
}

PCCALENDAR HOSTCLOCK::ReadCalendar() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto sinceSecond = now - std::chrono::system_clock::from_time_t(t);
  PCCALENDAR c;
  c.year = static_cast<uint16_t>(local.tm_year + 1900);
  c.month = static_cast<uint8_t>(local.tm_mon + 1);
  c.day = static_cast<uint8_t>(local.tm_mday);
  c.dayOfWeek = static_cast<uint8_t>(local.tm_wday);
  c.hour = static_cast<uint8_t>(local.tm_hour);
  c.minute = static_cast<uint8_t>(local.tm_min);
  // The C library may report second 60 for a leap second; it is held at 59 so that the field stays
  // within 0..59.
  c.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count();
  // The library may round t up to the next second, which makes the difference negative; the
  // hundredths are then 0. Otherwise 678 ms gives 67.
  c.hundredths = static_cast<uint8_t>(ms >= 0 && ms < 1000 ? ms / 10 : 0);
  return c;
}
