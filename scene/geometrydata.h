// GEOMETRYDATA: the point and triangle arrays of one mesh. Every per-point
// value lives in its own parallel array indexed by point number, and the
// triangles are stored by value; the frame pipeline and the rasterizer walk
// these arrays directly, so their layout is part of the interface.
#pragma once

#include <cstdint>

#include "scene/flppoint.h"
#include "scene/flpvector.h"
#include "scene/g3dcamerapoint.h"
#include "scene/g3dpoly.h"
#include "scene/g3dscreenpoint.h"

// The largest point or triangle count one mesh may have. A count read from a
// damaged file can be anything; beyond this the arrays (over 100 bytes per
// point) would exhaust memory rather than fail cleanly.
constexpr int GEOMETRY_MAX_COUNT = 1 << 24;

struct GEOMETRYDATA {
  GEOMETRYDATA() = default;
  GEOMETRYDATA(const GEOMETRYDATA&) = delete;
  GEOMETRYDATA& operator=(const GEOMETRYDATA&) = delete;
  ~GEOMETRYDATA();

  // Allocates the per-point arrays for count points, all zero. Returns 0,
  // with no arrays and numPoints 0, when count is negative, above
  // GEOMETRY_MAX_COUNT or the memory cannot be had (the loaders pass counts
  // read from files).
  int CreatePoints(int count);
  // Allocates count default triangles and the per-triangle arrays; the same
  // failure rule as CreatePoints.
  int CreatePolys(int count);
  void DestroyPoints();
  void DestroyPolys();
  // The triangles' counts a point, zero, made for numPoints points (1), or
  // left null when the memory cannot be had (0); ReleaseShares frees them.
  int CreateShares();
  void ReleaseShares();
  // Clears every field without freeing: for a caller that has taken the
  // arrays over.
  void Forget();

  int numPoints = 0;
  int numPolys = 0;
  // Triangles using each point: counted for the point normals and released
  // once they are made (G3DPOLYHEDRON::Init), null otherwise; no frame reads it.
  int* pointShare = nullptr;
  uint8_t* pointVisible = nullptr;  // used by a front-facing triangle this frame
  G3DPOLY* polys = nullptr;         // the triangles, by value
  FLPVECTOR* localPoints = nullptr; // model space, from the loader
  // Camera x and y of the visible points (their z is in screenPoints), read
  // only for a triangle the near plane cuts.
  G3DCAMERAPOINT* cameraPoints = nullptr;
  // Screen x, y, camera z, Gouraud and haze levels of the visible points:
  // what the drawing reads of a corner, in one record.
  G3DSCREENPOINT* screenPoints = nullptr;
  FLPPOINT* localNormals = nullptr;     // tip of the unit point normal: point + normal
  FLPPOINT* polyLocalNormals = nullptr; // tip of the unit face normal: point[0] + normal
  // The triangles' `visible` marks of the frame, one byte each, side by side:
  // registration reads these and touches only the records of front faces.
  uint8_t* polyFacing = nullptr;
  // Each triangle's first corner (point[0]) as ComputePolyLocalNormals last
  // found it, beside the face normals made from it: the back-face test reads
  // these instead of the records, whose lines are then loaded for the front
  // faces only.
  int* polyFirstCorner = nullptr;
};
