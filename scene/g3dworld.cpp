// G3DWORLD: preparation of the scene and the walks over its objects.
#include "scene/g3dworld.h"

#include "scene/g3dmath.h"

G3DWORLD::G3DWORLD() {
  objects = new LINKEDLIST;
}

G3DWORLD::~G3DWORLD() {
  objects->ClearAllNode();
  delete objects;
  objects = nullptr;
}

int G3DWORLD::AddObject(G3DOBJECT* object) {
  if (object == nullptr)
    return 0;
  return objects->AddObject(object);
}

int G3DWORLD::Init() {
  FLPMATRIX identity;
  InitMatrix(identity);
  // The centre must exist before the first transform places it in the world
  // and before the radius is measured from it.
  for (LISTOBJECT* node = objects->GetHead(); node != nullptr; node = node->next) {
    if (node->object == nullptr)
      continue;
    node->object->Init();
    node->object->TransformLocalToWorld(identity);
    node->object->ComputeRadius();
  }
  return 1;
}

void G3DWORLD::TransformWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams) {
  for (LISTOBJECT* node = objects->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->TransformWorldToCamera(view, viewParams);
}

int G3DWORLD::CountNumShapes() {
  int counter = 0;
  for (LISTOBJECT* node = objects->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->CountNumShapes(&counter);
  return counter;
}

namespace {

// The first match of an object's own search, in list order.
template <typename SEARCH> G3DOBJECT* FindFirst(LINKEDLIST* objects, SEARCH search) {
  for (LISTOBJECT* node = objects->GetHead(); node != nullptr; node = node->next) {
    if (node->object == nullptr)
      continue;
    if (G3DOBJECT* found = search(node->object))
      return found;
  }
  return nullptr;
}

} // namespace

G3DOBJECT* G3DWORLD::FindObjectByName(const char* text) {
  return FindFirst(objects, [text](G3DOBJECT* o) { return o->FindObjectByName(text); });
}

G3DOBJECT* G3DWORLD::FindObjectByID(int value) {
  return FindFirst(objects, [value](G3DOBJECT* o) { return o->FindObjectByID(value); });
}

int G3DWORLD::CheckCollision(FLPVECTOR from, FLPVECTOR to, G3DHIT* hits, int limit, float reach,
                             float margin) {
  int counter = 0;
  if (hits == nullptr)
    return 0;
  for (LISTOBJECT* node = objects->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->CheckCollision(from, to, hits, &counter, limit, reach, margin);
  return counter;
}
