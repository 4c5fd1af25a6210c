// LINKEDLIST and its nodes.
#include "scene/linkedlist.h"

#include <new>

#include "scene/g3dobject.h"

LISTOBJECT::~LISTOBJECT() {
  // The chain after this node is destroyed one node at a time, so a long
  // chain never recurses deeply.
  LISTOBJECT* node = next;
  next = nullptr;
  while (node != nullptr) {
    LISTOBJECT* following = node->next;
    // With next cleared, the nested destructor finds no chain and returns without looping, so the
    // depth stays at one.
    node->next = nullptr;
    node->prev = nullptr;
    delete node;
    node = following;
  }
}

LINKEDLIST::~LINKEDLIST() {
  while (head != nullptr)
    RemoveNode(head);
}

int LINKEDLIST::AddObject(G3DOBJECT* object) {
  LISTOBJECT* node = new (std::nothrow) LISTOBJECT;
  if (node == nullptr)
    return 0;
  node->object = object;
  // In an empty list tail is null, so the first node becomes both head and tail.
  node->prev = tail;
  if (tail != nullptr)
    tail->next = node;
  else
    head = node;
  tail = node;
  ++count;
  return 1;
}

// The node must be in this list: a null link is taken to mean that it is at that end, and head or
// tail moves accordingly.
void LINKEDLIST::DiscardNode(LISTOBJECT* node) {
  if (node == nullptr)
    return;
  if (node->prev != nullptr)
    node->prev->next = node->next;
  else
    head = node->next;
  if (node->next != nullptr)
    node->next->prev = node->prev;
  else
    tail = node->prev;
  node->prev = nullptr;
  node->next = nullptr;
  --count;
}

void LINKEDLIST::RemoveNode(LISTOBJECT* node) {
  if (node == nullptr)
    return;
  // Unlinking clears node->next; otherwise the delete would take every later node too.
  DiscardNode(node);
  delete node;
}

void LINKEDLIST::ClearAllNode() {
  while (head != nullptr) {
    // An object must be carried by one node only, or it would be deleted twice.
    delete head->object;
    head->object = nullptr;
    RemoveNode(head);
  }
  head = nullptr;
  tail = nullptr;
}
