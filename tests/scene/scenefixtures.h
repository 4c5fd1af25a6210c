// Small hand-made meshes, views and checks shared by the scene tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"

namespace scenefixtures {

inline void ExpectNear(const FLPVECTOR& v, float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// A mesh with the given local points and triangles (corner indices).
inline G3DPOLYHEDRON* MakeMesh(std::initializer_list<std::array<float, 3>> points,
                               std::initializer_list<std::array<int, 3>> triangles) {
  G3DPOLYHEDRON* mesh = new G3DPOLYHEDRON;
  mesh->CreateGeometryData(static_cast<int>(points.size()), static_cast<int>(triangles.size()));
  GEOMETRYDATA* g = mesh->GetGeometryData();
  int i = 0;
  for (const auto& p : points) {
    g->localPoints[i].x = p[0];
    g->localPoints[i].y = p[1];
    g->localPoints[i].z = p[2];
    ++i;
  }
  i = 0;
  for (const auto& t : triangles) {
    g->polys[i].point[0] = t[0];
    g->polys[i].point[1] = t[1];
    g->polys[i].point[2] = t[2];
    ++i;
  }
  return mesh;
}

// The cube of side 20 around the origin. Faces are wound so that their
// normals point into the cube: a face turned towards the viewer then has its
// normal pointing away from the viewer, the mesh convention for front faces.
// Triangles: 0, 1 near (z = -10); 2, 3 far; 4, 5 right (x = +10); 6, 7 left;
// 8, 9 top (y = +10); 10, 11 bottom.
inline G3DPOLYHEDRON* MakeCube() {
  return MakeMesh({{-10, -10, -10},
                   {10, -10, -10},
                   {10, 10, -10},
                   {-10, 10, -10},
                   {-10, -10, 10},
                   {10, -10, 10},
                   {10, 10, 10},
                   {-10, 10, 10}},
                  {{0, 1, 2},
                   {0, 2, 3},
                   {4, 6, 5},
                   {4, 7, 6},
                   {1, 5, 6},
                   {1, 6, 2},
                   {0, 7, 4},
                   {0, 3, 7},
                   {3, 2, 6},
                   {3, 6, 7},
                   {0, 5, 1},
                   {0, 4, 5}});
}

// A 320 x 200 view (registering into the table given): distance 100, centre (160, 100), near plane at z = 1.
inline G3DVIEW MakeView(G3DSHAPE** table = nullptr, int capacity = 0) {
  G3DVIEW view;
  view.shapeTable = table;
  view.shapeCapacity = capacity;
  view.viewDistance = 100.0f;
  view.centerX = 160.0f;
  view.centerY = 100.0f;
  view.viewPort[0] = 0;
  view.viewPort[1] = 0;
  view.viewPort[2] = 319;
  view.viewPort[3] = 199;
  view.nearClipZ = 1.0f;
  view.shadeFlags = 2;
  view.faceFlags = 2;
  return view;
}

// The world-to-camera matrix for a camera at eye with the given angles, built
// the way the rendering system builds it each frame.
inline FLPMATRIX MakeViewMatrix(const FLPVECTOR& eye, const FLPVECTOR& angles) {
  FLPMATRIX view;
  InitMatrix(view);
  Translate(view, -eye.x, -eye.y, -eye.z);
  RotateYXZ(view, -angles.x, -angles.y, -angles.z);
  return view;
}

// Init and the first transform, as the world prepares its objects.
inline void Prepare(G3DOBJECT* object) {
  FLPMATRIX identity;
  InitMatrix(identity);
  object->Init();
  object->TransformLocalToWorld(identity);
  object->ComputeRadius();
}

} // namespace scenefixtures
