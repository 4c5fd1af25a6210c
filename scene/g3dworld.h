// G3DWORLD: the container of the scene's top-level objects (the light and
// the meshes). It owns them, prepares them once after loading and hands the
// per-frame camera transform, the shape count and the collision test to each.
#pragma once

#include "scene/g3dobject.h"

class G3DWORLD : public MYOBJECT {
public:
  G3DWORLD();
  G3DWORLD(const G3DWORLD&) = delete;
  G3DWORLD& operator=(const G3DWORLD&) = delete;
  // Destroys every object, then the list.
  ~G3DWORLD() override;

  // Appends the object and takes ownership; 0 when it cannot be added.
  int AddObject(G3DOBJECT* object);
  // Centre, children and normals, the first transform, then the radius of
  // every object in list order.
  int Init();
  void TransformWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams);
  int CountNumShapes();
  G3DOBJECT* FindObjectByName(const char* text);
  G3DOBJECT* FindObjectByID(int value);
  // The number of hits recorded in hits, at most limit.
  int CheckCollision(FLPVECTOR from, FLPVECTOR to, G3DHIT* hits, int limit, float reach, float margin);
  LINKEDLIST* GetObjects() const { return objects; }

  LINKEDLIST* objects = nullptr;
};
