// G3DLIGHT: the point light of the scene. It turns the angle between a
// surface normal and the direction from the light into a shade level, the
// row of its shade table that the rasterizer uses.
#pragma once

#include "scene/g3dmath.h"
#include "scene/g3dobject.h"

class COLORTABLE;

class G3DLIGHT : public G3DOBJECT {
public:
  G3DLIGHT() = default;
  ~G3DLIGHT() override = default;

  // Places the light at an absolute position and rebuilds its transform.
  void SetPosition(float x, float y, float z) override;

  // Also resets the limits: 0 up to the table's level count (x 65536), so
  // limits wanted with a table are set after it.
  void SetShadeTable(COLORTABLE* table);
  COLORTABLE* GetShadeTable() const { return shadeTable; }
  void SetMaxIntensity(float levels) { maxIntensity = static_cast<float>(levels * 65536.0); }
  void SetMinIntensity(float levels) { minIntensity = static_cast<float>(levels * 65536.0); }

  // Shade level x 65536 for a world-space point and normal. The normal is
  // taken as it is (its length scales the result); only the direction from
  // the light is normalised. Inline: called for every lit point or face.
  float ComputeIntensity(const FLPVECTOR* point, const FLPVECTOR* normal) const {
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

  float minIntensity = 0.0f;
  float maxIntensity = 0.0f;
  float intensityScale = 0.0f;      // result for a surface facing the light squarely
  COLORTABLE* shadeTable = nullptr; // not owned
};
