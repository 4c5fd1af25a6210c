// G3DVIEW: the view parameters of one frame, passed down the object tree.
#pragma once

#include <cstdint>

#include "scene/flpvector.h"

class G3DSHAPE;

struct G3DVIEW {
  FLPVECTOR eyePosition;           // the camera's world position
  int shapeCount = 0;              // shapes registered so far this frame
  G3DSHAPE** shapeTable = nullptr; // where meshes append front-facing triangles
  int shapeCapacity = 0;           // entries of the table; nothing is registered past them
  float viewDistance = 0.0f;
  float centerX = 0.0f;
  float centerY = 0.0f;
  int viewPort[4] = {0, 0, 0, 0}; // left, top, right, bottom, inclusive
  float nearClipZ = 0.0f;
  int shadeFlags = 0;
  int faceFlags = 0;
  int depthCue = 0;
  float depthScale = 0.0f;
  int haze = 0; // 0 when there is no haze table
  float hazeScale = 0.0f;
  int hazeLevels = 0; // levels of the haze table, 0 without one
  int outlines = 0;   // set when a mesh of this frame draws wireframe faces
  // When set, registration also writes the rows each shape may draw
  // (SHAPEROWS::Of, with rowBox), by table index, below rowsCapacity.
  uint32_t* shapeRows = nullptr;
  int rowsCapacity = 0;
  float rowBox[4] = {0, 0, -1, -1};
  // Where registration puts the painter's sort's keys of the shapes it
  // registers (entry i for table entry i, keyRoom entries; none when null):
  // the nearest depth's key above the table index, the farthest depth's key.
  uint64_t* sortKeys = nullptr;
  uint32_t* sortFar = nullptr;
  int keyRoom = 0;
  bool keysMade = true;               // false once a shape is registered without its keys
  uint32_t keyLow = ~0u, keyHigh = 0; // the least and greatest nearest-depth key made
};
