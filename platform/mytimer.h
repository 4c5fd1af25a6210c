// MYTIMER: measures a run of frames in hundredths of a second and turns a
// frame count into frames per second; also reads the calendar.
#pragma once

#include <cstdint>

#include "platform/dciclass.h"

struct DATETIME {
  uint16_t year = 0; // four digits
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
};

class MYTIMER : public DCIClass {
public:
  MYTIMER() = default;
  ~MYTIMER() override = default;

  int Init() override { return 1; }
  void DeInit() override {}

  void StartTimer();
  void EndTimer();
  // frames * 100 / elapsed ticks; 0.0 when start and end are the same tick.
  double GetFrameRate(int32_t frames) const;
  // Does nothing for a null pointer.
  void GetDateTime(DATETIME* dateTime);

  // Hundredths of a second since the program started.
  static int32_t ReadClock();

private:
  int32_t startTime = 0;
  int32_t endTime = 0;
};
