// G3DPOLY: one triangle of a mesh, stored by value in the mesh's triangle
// array; it is itself the shape that is registered, sorted and drawn.
#pragma once

#include "scene/g3dshape.h"

class G3DMATERIAL;

class G3DPOLY : public G3DSHAPE {
public:
  int visible = 0;          // faced the camera in the current frame
  int point[3] = {0, 0, 0}; // corner indices into the point arrays, in winding order
  float intensity = 0.0f;   // flat shade level x 65536 of the current frame
  float texU0 = 0.0f;       // texture coordinates in texels x 65536
  float texV0 = 0.0f;
  float texU1 = 0.0f;
  float texV1 = 0.0f;
  float texU2 = 0.0f;
  float texV2 = 0.0f;
  G3DMATERIAL* material = nullptr; // not owned
};
