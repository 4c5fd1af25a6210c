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

float G3DLIGHT::ComputeIntensity(const FLPVECTOR* point, const FLPVECTOR* normal) const {
  FLPVECTOR toPoint;
  FLPVectorSub(worldPosition, *point, toPoint);
  FLPVectorNormalize(toPoint);
  float d = FLPVectorDot(toPoint, *normal);
  if (d < 0.0f)
    return minIntensity;
  float level = intensityScale * d;
  if (level < minIntensity)
    return minIntensity;
  if (level > maxIntensity)
    return maxIntensity;
  return level;
}
