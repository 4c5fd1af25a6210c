// FLPVECTOR: a point or vector of the scene model (x, y, z carried with w).
#pragma once

struct FLPVECTOR {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};
