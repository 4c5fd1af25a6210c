// The frame timer on the machine's 100 Hz clock; the calendar through DOS.
#include "platform/mytimer.h"

#include "platform/pc/pcmachine.h"

int32_t MYTIMER::ReadClock() {
  return ThePC().ClockTicks();
}

void MYTIMER::StartTimer() {
  startTime = ReadClock();
}

void MYTIMER::EndTimer() {
  endTime = ReadClock();
}

double MYTIMER::GetFrameRate(int32_t frames) const {
  if (startTime == endTime)
    return 0.0;
  // The 32-bit difference, wrapping as the machine's integers do.
  int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(endTime) - static_cast<uint32_t>(startTime));
  return static_cast<double>(frames) * 100.0 / static_cast<double>(elapsed);
}

void MYTIMER::GetDateTime(DATETIME* dateTime) {
  if (dateTime == nullptr)
    return;
  PCMACHINE& pc = ThePC();
  INTREGS r;
  SetReg16(r.eax, 0x2A00);
  pc.Int386(0x21, &r, &r);
  dateTime->year = Reg16(r.ecx);
  dateTime->month = RegHi(r.edx);
  dateTime->day = RegLo(r.edx);
  SetReg16(r.eax, 0x2C00);
  pc.Int386(0x21, &r, &r);
  dateTime->hour = RegHi(r.ecx);
  dateTime->minute = RegLo(r.ecx);
}
