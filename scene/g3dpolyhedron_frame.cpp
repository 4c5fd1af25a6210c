// G3DPOLYHEDRON frame pipeline: every frame back-face culling, light levels, depth
// cueing, haze, projection and registration of the front-facing triangles.
// Nothing here allocates: the frame loop runs on the arrays made at load time.
// Long loops are shared among the frame's threads when there are several.
#include <algorithm>
#include <cstring>

#include "scene/framepool.h"
#include "scene/frametimes.h"
#include "scene/g3dlight.h"
#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"

namespace {

// Below these counts a loop is not worth sharing among threads.
constexpr int POINT_GRAIN = 4096;
constexpr int POLY_GRAIN = 4096;
// FRAMEPOOL::Ranges gives at most two ranges a thread.
constexpr int MAX_RANGES = 2 * 256;

} // namespace

void G3DPOLYHEDRON::UpdateLocalToWorld() {
  // Only the object's own placement: the mesh keeps no world-space copy of
  // its points and normals. Each is carried through localToWorld when the
  // frame or the collision test needs it (WorldPoint, PolyWorldNormal,
  // PointWorldNormal), which gives the very values a stored copy would hold
  // and spares a pass over every point.
  G3DOBJECT::UpdateLocalToWorld();
}

void G3DPOLYHEDRON::UpdateWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams) {
  G3DOBJECT::UpdateWorldToCamera(view, viewParams);
  // A mesh beyond its last detail level is drawn by nobody; its children
  // still take their own bounding-sphere test.
  const DETAILDATA* level = CurrentDetail();
  if (!IsObjectVisible() || level == nullptr)
    return;
  GEOMETRYDATA& g = geometry;
  if (g.numPoints > 0)
    std::memset(g.pointVisible, 0, static_cast<size_t>(g.numPoints));
  // Outlines are drawn with the line routine, by one thread.
  if (MinValue(level->faceFlags, viewParams->faceFlags) <= 0)
    viewParams->outlines = 1;
  int faced[MAX_RANGES + 1] = {};
  FRAMETIMES::Mark(0, "transform");
  const int faceRanges = TestFaces(viewParams, faced);
  FRAMETIMES::Mark(5, "faces");

  const G3DLIGHT* light = lightSource;
  const bool gouraud =
      MinValue(level->shadeFlags, viewParams->shadeFlags) == G3D_SHADE_GOURAUD && light != nullptr;
  const bool depthCue = viewParams->depthCue != 0;
  const float depthScale = viewParams->depthScale;
  // Without levels there is no haze table whose rows the values could name.
  const bool haze = viewParams->haze != 0 && viewParams->hazeLevels > 0;
  const float hazeScale = viewParams->hazeScale;
  const float hazeTop = static_cast<float>(viewParams->hazeLevels - 1);
  const float viewDistance = viewParams->viewDistance;
  const float centerX = viewParams->centerX;
  const float centerY = viewParams->centerY;

  const uint8_t* visible = g.pointVisible;
  const FLPVECTOR* local = g.localPoints;
  const FLPPOINT* tips = g.localNormals;
  const FLPMATRIX& m = localToWorld;
  G3DSCREENPOINT* screen = g.screenPoints;
  FLPPOINT* camera = g.cameraPoints;
  FRAMEPOOL::ForRanges(g.numPoints, POINT_GRAIN, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i) {
      if (!visible[i])
        continue;
      const FLPVECTOR world = TransformPoint(local[i], m);
      G3DSCREENPOINT& s = screen[i];
      if (gouraud) {
        const FLPVECTOR normal = TransformTip(tips[i], m, world);
        s.shade = light->ComputeIntensity(&world, &normal);
      }
      FLPVECTOR p = TransformPoint(world, view);
      if (p.z == 0.0f)
        p.z = 0.1f;
      float inverse = 1.0f / p.z;
      if (depthCue && p.z > depthScale)
        s.shade = inverse * depthScale * s.shade;
      if (haze)
        s.haze = p.z <= hazeScale ? hazeTop * 65536.0f : inverse * 65536.0f * hazeScale * hazeTop;
      s.x = viewDistance * inverse * p.x + centerX;
      s.y = -viewDistance * inverse * p.y + centerY;
      s.z = p.z;
      camera[i].x = p.x;
      camera[i].y = p.y;
      camera[i].z = p.z;
    }
  });
  FRAMETIMES::Mark(6, "points");
  // The front faces registered, and their depth ranges, in one pass.
  RegisterFaces(viewParams, faceRanges, faced, true);
  FRAMETIMES::Mark(7, "register");
}

void G3DPOLYHEDRON::CheckMeshVisibility(G3DVIEW* viewParams) {
  int faced[MAX_RANGES + 1] = {};
  const int ranges = TestFaces(viewParams, faced);
  RegisterFaces(viewParams, ranges, faced, false);
}

int G3DPOLYHEDRON::TestFaces(G3DVIEW* viewParams, int* faced) {
  const DETAILDATA* level = CurrentDetail();
  if (level == nullptr)
    return 0;
  const G3DLIGHT* light = lightSource;
  const bool flat = MinValue(level->shadeFlags, viewParams->shadeFlags) == G3D_SHADE_FLAT && light != nullptr;
  const FLPVECTOR eye = viewParams->eyePosition;
  GEOMETRYDATA& g = geometry;
  const FLPMATRIX& m = localToWorld;
  uint8_t* pointVisible = g.pointVisible;
  uint8_t* facing = g.polyFacing;
  // Ranges share points, whose marks are therefore atomic stores of the same 1.
  const int ranges = FRAMEPOOL::Ranges(g.numPolys, POLY_GRAIN);
  FRAMEPOOL::ForRanges(g.numPolys, POLY_GRAIN, [&](int r, int begin, int end) {
    int count = 0;
    for (int i = begin; i < end; ++i) {
      G3DPOLY& poly = g.polys[i];
      const FLPVECTOR p0 = TransformPoint(g.localPoints[poly.point[0]], m);
      const FLPVECTOR normal = TransformTip(g.polyLocalNormals[i], m, p0);
      FLPVECTOR sight;
      FLPVectorSub(eye, p0, sight);
      // The mark is written only when it changes: most triangles face the
      // same way as in the frame before, and an unchanged record is not
      // written back to memory.
      const int faces = FLPVectorDot(normal, sight) > 0.0f ? 1 : 0;
      if (poly.visible != faces)
        poly.visible = faces;
      facing[i] = static_cast<uint8_t>(faces);
      if (faces) {
        ++count;
        for (int k = 0; k < 3; ++k)
          __atomic_store_n(&pointVisible[poly.point[k]], static_cast<uint8_t>(1), __ATOMIC_RELAXED);
        if (flat)
          poly.intensity = light->ComputeIntensity(&p0, &normal);
      }
    }
    faced[r + 1] = count;
  });
  return ranges;
}

void G3DPOLYHEDRON::RegisterFaces(G3DVIEW* viewParams, int ranges, int* faced, bool minMax) {
  if (ranges == 0)
    return;
  // Each range after those before it: the table is in mesh order whatever
  // the ranges.
  faced[0] = viewParams->shapeCount;
  for (int r = 0; r < ranges; ++r)
    faced[r + 1] += faced[r];
  GEOMETRYDATA& g = geometry;
  G3DSHAPE** table = viewParams->shapeTable;
  const int capacity = viewParams->shapeCapacity;
  const G3DSCREENPOINT* camera = g.screenPoints; // z: the camera depth
  const uint8_t* facing = g.polyFacing;
  FRAMEPOOL::ForRanges(g.numPolys, POLY_GRAIN, [&](int r, int begin, int end) {
    int at = faced[r];
    for (int i = begin; i < end; ++i) {
      if (!facing[i])
        continue;
      G3DPOLY& poly = g.polys[i];
      // A mesh added after the table was sized finds it full: what does not
      // fit is not drawn this frame (the table is never grown during one).
      if (at < capacity)
        table[at] = &poly;
      ++at;
      if (minMax) {
        float z0 = camera[poly.point[0]].z;
        float z1 = camera[poly.point[1]].z;
        float z2 = camera[poly.point[2]].z;
        poly.depthMin = MinValue(MinValue(z0, z1), z2);
        poly.depthMax = MaxValue(MaxValue(z0, z1), z2);
      }
    }
  });
  viewParams->shapeCount = std::min(faced[ranges], std::max(capacity, viewParams->shapeCount));
}

void G3DPOLYHEDRON::GetPolyMinMax() {
  GEOMETRYDATA& g = geometry;
  const G3DSCREENPOINT* camera = g.screenPoints; // z: the camera depth
  FRAMEPOOL::ForRanges(g.numPolys, POLY_GRAIN, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i) {
      G3DPOLY& poly = g.polys[i];
      if (!poly.visible)
        continue;
      float z0 = camera[poly.point[0]].z;
      float z1 = camera[poly.point[1]].z;
      float z2 = camera[poly.point[2]].z;
      poly.depthMin = MinValue(MinValue(z0, z1), z2);
      poly.depthMax = MaxValue(MaxValue(z0, z1), z2);
    }
  });
}

void G3DPOLYHEDRON::CountShapes(int* counter) {
  *counter += geometry.numPolys;
}
