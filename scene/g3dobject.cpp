// G3DOBJECT: transforms, bounding-sphere visibility and the object hierarchy.
#include "scene/g3dobject.h"

#include <cstring>

#include "scene/g3dmath.h"
#include "scene/namecopy.h"

// Runs the scene tree: most operations handle the object itself and then recurse through the child
// list, skipping nodes without an object. Init sets the local centres that ComputeRadius measures
// between; TransformLocalToWorld then yields world positions, and TransformWorldToCamera turns
// those into camera positions and the visible flag. Subclasses change a step by overriding the
// virtual methods, while the non-virtual walkers keep the order.
G3DOBJECT::G3DOBJECT() {
  InitMatrix(rotation);
  InitMatrix(localToWorld);
  children = new LINKEDLIST;
}

G3DOBJECT::~G3DOBJECT() {
  if (children != nullptr) {
    children->ClearAllNode();
    delete children;
    children = nullptr;
  }
}

void G3DOBJECT::SetName(const char* text) {
  CopyName(name, text);
}

void G3DOBJECT::SetPosition(float x, float y, float z) {
  position.x = x;
  position.y = y;
  position.z = z;
}

void G3DOBJECT::SetAngle(float x, float y, float z) {
  angle.x = x;
  angle.y = y;
  angle.z = z;
}

void G3DOBJECT::Move(float dx, float dy, float dz) {
  position.x += dx;
  position.y += dy;
  position.z += dz;
  // An identity parent makes this object the root of the pass, so world positions from here down
  // are rebuilt without any parent's transform.
  FLPMATRIX identity;
  InitMatrix(identity);
  TransformLocalToWorld(identity);
}

void G3DOBJECT::Rotate(float dx, float dy, float dz) {
  angle.x += dx;
  angle.y += dy;
  angle.z += dz;
  // Rebuilt from the summed angles, not multiplied by the increment: 10 and then 20 degrees about
  // x yield one rotation of 30.
  InitMatrix(rotation);
  RotateXYZ(rotation, angle.x, angle.y, angle.z);
  FLPMATRIX identity;
  InitMatrix(identity);
  TransformLocalToWorld(identity);
}

void G3DOBJECT::TransformLocalToWorld(const FLPMATRIX& parent) {
  // Position is added last, so it is not scaled, while the parent's offset is: parent at x 10,
  // scaleFactor 2 and position.x 3 give 10 * 2 + 3 = 23.
  MultMatrix(rotation, parent, localToWorld);
  Scale(localToWorld, scaleFactor);
  Translate(localToWorld, position.x, position.y, position.z);
  UpdateLocalToWorld();
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->TransformLocalToWorld(localToWorld);
  // The pass uses rotation up; the next one starts from identity unless Rotate has rebuilt it,
  // though angle keeps its sum.
  InitMatrix(rotation);
}

void G3DOBJECT::UpdateLocalToWorld() {
  FLPVECTOR origin;
  worldPosition = TransformPoint(origin, localToWorld);
  worldCenter = TransformPoint(localCenter, localToWorld);
}

void G3DOBJECT::TransformWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams) {
  UpdateWorldToCamera(view, viewParams);
  // A hidden object prunes its whole subtree, whose flags and camera positions stay as an earlier
  // pass left them.
  if (!IsObjectVisible())
    return;
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->TransformWorldToCamera(view, viewParams);
}

void G3DOBJECT::UpdateWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams) {
  cameraPosition = TransformPoint(worldPosition, view);
  cameraCenter = TransformPoint(worldCenter, view);
  ClipObject(viewParams);
}

int G3DOBJECT::ClipObject(const G3DVIEW* viewParams) {
  // Cleared first so that every early return leaves the object hidden.
  flags &= ~G3D_OBJECT_VISIBLE;
  float zc = cameraCenter.z;
  float r = radius;
  float farZ = zc + r;
  float nearZ = zc - r;
  if (farZ < viewParams->nearClipZ || nearZ > maxVisibleDistance)
    return 0;
  float k = viewParams->viewDistance / farZ;
  float half = r * 0.5f;
  float left = (cameraCenter.x - half) * k + viewParams->centerX;
  float right = (cameraCenter.x + half) * k + viewParams->centerX;
  float top = -(cameraCenter.y + half) * k + viewParams->centerY;
  float bottom = -(cameraCenter.y - half) * k + viewParams->centerY;
  // Written as a negated conjunction so that a NaN edge, for which each comparison is false,
  // counts as hidden.
  if (!(left <= static_cast<float>(viewParams->viewPort[2]) &&
        top <= static_cast<float>(viewParams->viewPort[3]) &&
        right >= static_cast<float>(viewParams->viewPort[0]) &&
        bottom >= static_cast<float>(viewParams->viewPort[1])))
    return 0;
  flags |= G3D_OBJECT_VISIBLE;
  return 1;
}

void G3DOBJECT::CountShapes(int* /*counter*/) {}

void G3DOBJECT::CountNumShapes(int* counter) {
  CountShapes(counter);
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->CountNumShapes(counter);
}

void G3DOBJECT::Init() {
  ComputeCenter();
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->Init();
}

void G3DOBJECT::ComputeCenter() {
  localCenter = position;
}

float G3DOBJECT::ComputeRadius() {
  radius = 0.0f;
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next) {
    if (node->object == nullptr)
      continue;
    // A child with radius 5 whose centre lies 10 away needs 15; the largest such reach wins, and
    // an object without children keeps 0.
    float reach = node->object->ComputeRadius() + FLPVectorDistance(localCenter, node->object->localCenter);
    if (reach > radius)
      radius = reach;
  }
  return radius;
}

void G3DOBJECT::CheckCollision(const FLPVECTOR& from, const FLPVECTOR& to, G3DHIT* hits, int* counter,
                               int limit, float reach, float margin) {
  // The counter is shared by the whole tree, so limit caps the total and not each object's hits.
  if (*counter >= limit)
    return;
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->CheckCollision(from, to, hits, counter, limit, reach, margin);
}

G3DOBJECT* G3DOBJECT::FindObjectByName(const char* text) {
  if (text == nullptr)
    return nullptr;
  if (std::strcmp(name, text) == 0)
    return this;
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next) {
    if (node->object == nullptr)
      continue;
    if (G3DOBJECT* found = node->object->FindObjectByName(text))
      return found;
  }
  return nullptr;
}

// Depth first, parent before children. IDs start at 0, so a search for 0 finds the first object
// never given another.
G3DOBJECT* G3DOBJECT::FindObjectByID(int value) {
  if (id == value)
    return this;
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next) {
    if (node->object == nullptr)
      continue;
    if (G3DOBJECT* found = node->object->FindObjectByID(value))
      return found;
  }
  return nullptr;
}
