// DOSSERVICES: the few INT 21h functions the program uses, as the DOS
// extender provides them in protected mode: get and set an interrupt vector
// (AH = 35h, 25h) and the calendar date and time (AH = 2Ah, 2Ch).
#pragma once

#include <cstdint>

#include "platform/pc/cpuregs.h"
#include "platform/pc/pcclock.h"
#include "platform/pc/vectortable.h"

class DOSSERVICES {
public:
  DOSSERVICES(VECTORTABLE& vectors, PCCLOCK*& clock) : vectors(vectors), clock(clock) {}

  // One INT 21h call; returns the vector number it set, or -1.
  int Call(INTREGS& regs, SEGREGS& segs);

private:
  VECTORTABLE& vectors;
  PCCLOCK*& clock;
};
