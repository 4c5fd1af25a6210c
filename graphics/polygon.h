// POLYGON: an implicitly closed list of points, each with a texture position,
// shared by the polygon clipper, the edge-table builder and the image rotation.
#pragma once

// One corner: pixel position and texture coordinates in 16.16 fixed point.
struct POLYPOINT {
  int x = 0;
  int y = 0;
  int u = 0;
  int v = 0;
};

class POLYGON {
public:
  POLYGON() = default;
  POLYGON(const POLYGON&) = delete;
  POLYGON& operator=(const POLYGON&) = delete;
  ~POLYGON();

  // Room for n points (their values undefined); numPoints becomes n.
  // 0 when the memory is not had: the polygon is then empty. n <= 0 empties it.
  int CreatePoints(int n);
  void DestroyPoints();

  int numPoints = 0;
  POLYPOINT* points = nullptr;
};
