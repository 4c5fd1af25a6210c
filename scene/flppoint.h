// FLPPOINT: x, y, z without the w of FLPVECTOR, for the per-point and
// per-triangle arrays a mesh keeps for its whole life (12 bytes an entry
// instead of 16). Converts to and from FLPVECTOR (w 0) without changing a
// value.
#pragma once

#include "scene/flpvector.h"

struct FLPPOINT {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  FLPPOINT() = default;
  FLPPOINT(const FLPVECTOR& v) : x(v.x), y(v.y), z(v.z) {}
  operator FLPVECTOR() const { return FLPVECTOR{x, y, z, 0.0f}; }
};
