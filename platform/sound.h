// SOUND: the sound object. The renderer constructs and destroys it with the
// other global objects and makes no other use of it; it drives no device.
#pragma once

#include "platform/myobject.h"

class SOUND : public MYOBJECT {
public:
  SOUND() = default;
  ~SOUND() override = default;
};
