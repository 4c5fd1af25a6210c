// DATAOBJECT: base of plain data containers such as list nodes.
#pragma once

#include "platform/myobject.h"

class DATAOBJECT : public MYOBJECT {
public:
  ~DATAOBJECT() override = default;
};
