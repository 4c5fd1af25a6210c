// ADST: base of the abstract data structures; holds the element count.
#pragma once

#include "platform/myobject.h"

class ADST : public MYOBJECT {
public:
  ~ADST() override = default;

  int count = 0;
};
