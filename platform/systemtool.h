// SYSTEMTOOL: base of the system service objects (error handler, DPMI tool).
#pragma once

#include "platform/myobject.h"

class SYSTEMTOOL : public MYOBJECT {
public:
  ~SYSTEMTOOL() override = default;
};
