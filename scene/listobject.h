// LISTOBJECT: one node of a LINKEDLIST; carries an object it does not own.
#pragma once

#include "platform/dataobject.h"

class G3DOBJECT;

class LISTOBJECT : public DATAOBJECT {
public:
  LISTOBJECT() = default;
  LISTOBJECT(const LISTOBJECT&) = delete;
  LISTOBJECT& operator=(const LISTOBJECT&) = delete;
  // Destroys the rest of the chain that follows this node (never the objects
  // carried). Lists unlink nodes before destroying them.
  ~LISTOBJECT() override;

  LISTOBJECT* prev = nullptr;
  LISTOBJECT* next = nullptr;
  G3DOBJECT* object = nullptr;
};
