// DETAILDATA: one detail level of a mesh: up to which distance it applies
// and the shade and face modes it allows.
#pragma once

constexpr int G3D_SHADE_NONE = 0;
constexpr int G3D_SHADE_FLAT = 1;
constexpr int G3D_SHADE_GOURAUD = 2;
constexpr int G3D_FACE_WIREFRAME = 0;
constexpr int G3D_FACE_SOLID = 1;
constexpr int G3D_FACE_TEXTURED = 2;
constexpr int G3D_SHADE_COUNT = 3; // the number of shade modes
constexpr int G3D_FACE_COUNT = 3;  // the number of face modes

struct DETAILDATA {
  float maxDistance = 0.0f; // the largest distance for which the level applies
  int shadeFlags = G3D_SHADE_NONE;
  int faceFlags = G3D_FACE_WIREFRAME;
};
