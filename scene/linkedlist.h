// LINKEDLIST: the doubly linked object list of children, the world and the
// loaders' results.
#pragma once

#include "scene/adst.h"
#include "scene/listobject.h"

class LINKEDLIST : public ADST {
public:
  LINKEDLIST() = default;
  LINKEDLIST(const LINKEDLIST&) = delete;
  LINKEDLIST& operator=(const LINKEDLIST&) = delete;
  // Removes every node; the objects carried survive.
  ~LINKEDLIST() override;

  // Appends a node carrying the object; 0 when no node can be created.
  int AddObject(G3DOBJECT* object);
  LISTOBJECT* GetHead() const { return head; }
  // Unlinks the node; the node and its object survive.
  void DiscardNode(LISTOBJECT* node);
  // Unlinks and destroys the node, not its object.
  void RemoveNode(LISTOBJECT* node);
  // Destroys every object still carried, then every node.
  void ClearAllNode();

  LISTOBJECT* head = nullptr;
  LISTOBJECT* tail = nullptr;
};
