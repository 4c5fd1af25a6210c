// G3DSHAPE: a drawable shape as the rendering system sorts it and the
// rasterizer draws it: its owner, its flat colour, its depth range in the
// current frame and its world-space box for the collision test.
#pragma once

#include "platform/myobject.h"

class G3DOBJECT;

class G3DSHAPE : public MYOBJECT {
public:
  G3DSHAPE() = default;
  G3DSHAPE(const G3DSHAPE&) = default;
  G3DSHAPE& operator=(const G3DSHAPE&) = default;
  ~G3DSHAPE() override = default;

  G3DOBJECT* object = nullptr; // drawn only when this object is a polyhedron
  int color = 0;               // palette index used when there is no material
  float depthMin = 0.0f;       // nearest camera z of the corners this frame
  float depthMax = 0.0f;       // farthest camera z; with depthMin the sort key
  float xMin = 0.0f;
  float xMax = 0.0f;
  float yMin = 0.0f;
  float yMax = 0.0f;
  float zMin = 0.0f;
  float zMax = 0.0f;
};
