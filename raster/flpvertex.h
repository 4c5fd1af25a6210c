// FLPVERTEX: a camera-space vertex in floats, clipped against the near plane
// before it is projected.
#pragma once

struct FLPVERTEX {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float u = 0.0f;     // texels * 65536
  float v = 0.0f;     // texels * 65536
  float shade = 0.0f; // level * 65536
  float haze = 0.0f;  // level * 65536
};
