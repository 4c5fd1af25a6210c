// G3DCAMERA: absolute placement.
#include "scene/g3dcamera.h"

void G3DCAMERA::SetPosition(float x, float y, float z) {
  // Zeroing the position first makes the move below start from the origin.
  G3DOBJECT::SetPosition(0.0f, 0.0f, 0.0f);
  Move(x, y, z);
}
