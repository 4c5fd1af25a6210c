// MYOBJECT: the root of the class tree; nearly every class derives from it.
#pragma once

class MYOBJECT {
public:
  MYOBJECT() = default;
  MYOBJECT(const MYOBJECT&) = default;
  MYOBJECT& operator=(const MYOBJECT&) = default;
  virtual ~MYOBJECT() = default;
};
