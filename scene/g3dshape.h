// G3DSHAPE: a drawable shape as the rendering system sorts it and the
// rasterizer draws it: its owner, its flat colour, its depth range in the
// current frame. (A triangle's world-space box for the collision test is
// computed from its corners when asked: G3DPOLYHEDRON::PolyWorldBox.)
// A plain record with no virtual table: a mesh holds one per triangle, and
// nobody deletes a shape through a base pointer.
#pragma once

class G3DOBJECT;

class G3DSHAPE {
public:
  G3DOBJECT* object = nullptr; // drawn only when this object is a polyhedron
  int color = 0;               // palette index used when there is no material
  float depthMin = 0.0f;       // nearest camera z of the corners this frame
  float depthMax = 0.0f;       // farthest camera z; with depthMin the sort key
};
