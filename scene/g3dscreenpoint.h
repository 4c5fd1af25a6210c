// G3DSCREENPOINT: one point of a mesh as the frame's drawing reads it: where
// it lies on the screen, its depth and its light and haze levels, side by
// side so that a triangle's corner costs one read instead of one per array.
#pragma once

struct G3DSCREENPOINT {
  float x = 0.0f;     // projected screen x
  float y = 0.0f;     // projected screen y
  float z = 0.0f;     // camera z
  float shade = 0.0f; // Gouraud level x 65536
  float haze = 0.0f;  // haze level x 65536
};
