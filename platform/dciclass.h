// DCIClass: objects that are set up and shut down as a whole.
#pragma once

#include "platform/myobject.h"

class DCIClass : public MYOBJECT {
public:
  ~DCIClass() override = default;
  // Non-zero on success.
  virtual int Init() = 0;
  virtual void DeInit() = 0;
};
