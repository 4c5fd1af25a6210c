// DRIVER: base of the device drivers (display, sound).
#pragma once

#include "platform/myobject.h"

class DRIVER : public MYOBJECT {
public:
  ~DRIVER() override = default;
};
