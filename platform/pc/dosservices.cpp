// INT 21h: interrupt vectors and the calendar. Functions DOS does not offer
// here return AL = 0 and change nothing else.
#include "platform/pc/dosservices.h"

int DOSSERVICES::Call(INTREGS& regs, SEGREGS& segs) {
  uint8_t ah = RegHi(regs.eax);
  uint8_t al = RegLo(regs.eax);
  switch (ah) {
  case 0x25:
    vectors.Set(al, PCVECTOR{segs.ds, regs.edx});
    return al;
  case 0x35: {
    PCVECTOR v = vectors.Get(al);
    segs.es = v.selector;
    regs.ebx = v.offset;
    return -1;
  }
  case 0x2A: {
    PCCALENDAR c = clock->ReadCalendar();
    SetReg16(regs.ecx, c.year);
    SetRegHi(regs.edx, c.month);
    SetRegLo(regs.edx, c.day);
    SetRegLo(regs.eax, c.dayOfWeek);
    return -1;
  }
  case 0x2C: {
    PCCALENDAR c = clock->ReadCalendar();
    SetRegHi(regs.ecx, c.hour);
    SetRegLo(regs.ecx, c.minute);
    SetRegHi(regs.edx, c.second);
    SetRegLo(regs.edx, c.hundredths);
    return -1;
  }
  default:
    SetRegLo(regs.eax, 0);
    return -1;
  }
}
