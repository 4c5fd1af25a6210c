// G3DLIGHT: placement and the light level of a surface.
#include "scene/g3dlight.h"

#include "graphics/colortable.h"
#include "scene/g3dmath.h"

void G3DLIGHT::SetPosition(float x, float y, float z) {
  G3DOBJECT::SetPosition(0.0f, 0.0f, 0.0f);
  Move(x, y, z);
}

void G3DLIGHT::SetShadeTable(COLORTABLE* table) {
  shadeTable = table;
  if (table == nullptr)
    return;
  minIntensity = 0.0f;
  maxIntensity = static_cast<float>(table->GetNumLevels() * 65536.0);
  intensityScale = maxIntensity;
}
