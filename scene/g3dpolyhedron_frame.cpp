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
#include "scene/sortkey.h"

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

namespace {

// One visible point of a frame carried to the camera and the screen, with
// its light and haze levels: the same for every point, whichever loop asks.
struct POINTPROJECTION {
  const FLPVECTOR* local;
  const FLPPOINT* tips;
  const FLPMATRIX* m;
  const FLPMATRIX* view;
  const G3DLIGHT* light;
  G3DSCREENPOINT* screen;
  FLPPOINT* camera;
  bool gouraud, depthCue, haze;
  float depthScale, hazeScale, hazeTop, viewDistance, centerX, centerY;

  [[gnu::always_inline]] void operator()(int i) const {
    const FLPVECTOR world = TransformPoint(local[i], *m);
    G3DSCREENPOINT& s = screen[i];
    if (gouraud) {
      const FLPVECTOR normal = TransformTip(tips[i], *m, world);
      s.shade = light->ComputeIntensity(&world, &normal);
    }
    FLPVECTOR p = TransformPoint(world, *view);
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
};

// The back-face test of one triangle, with its marks (written only when they
// change: most triangles face the same way as in the frame before, and an
// unchanged record is not written back to memory) and, in flat shading, the
// front face's light level. True for a front face.
struct FACETEST {
  const GEOMETRYDATA* g;
  const FLPMATRIX* m;
  FLPVECTOR eye;
  const G3DLIGHT* light;
  bool flat;

  [[gnu::always_inline]] bool operator()(int i, G3DPOLY& poly) const {
    const FLPVECTOR p0 = TransformPoint(g->localPoints[poly.point[0]], *m);
    const FLPVECTOR normal = TransformTip(g->polyLocalNormals[i], *m, p0);
    FLPVECTOR sight;
    FLPVectorSub(eye, p0, sight);
    const int faces = FLPVectorDot(normal, sight) > 0.0f ? 1 : 0;
    if (poly.visible != faces)
      poly.visible = faces;
    g->polyFacing[i] = static_cast<uint8_t>(faces);
    if (faces != 0 && flat)
      poly.intensity = light->ComputeIntensity(&p0, &normal);
    return faces != 0;
  }
};

} // namespace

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

  const G3DLIGHT* light = lightSource;
  POINTPROJECTION project;
  project.local = g.localPoints;
  project.tips = g.localNormals;
  project.m = &localToWorld;
  project.view = &view;
  project.light = light;
  project.screen = g.screenPoints;
  project.camera = g.cameraPoints;
  project.gouraud =
      MinValue(level->shadeFlags, viewParams->shadeFlags) == G3D_SHADE_GOURAUD && light != nullptr;
  project.depthCue = viewParams->depthCue != 0;
  project.depthScale = viewParams->depthScale;
  // Without levels there is no haze table whose rows the values could name.
  project.haze = viewParams->haze != 0 && viewParams->hazeLevels > 0;
  project.hazeScale = viewParams->hazeScale;
  project.hazeTop = static_cast<float>(viewParams->hazeLevels - 1);
  project.viewDistance = viewParams->viewDistance;
  project.centerX = viewParams->centerX;
  project.centerY = viewParams->centerY;

  if (FRAMEPOOL::Ranges(g.numPolys, POLY_GRAIN) == 1 && FRAMEPOOL::Ranges(g.numPoints, POINT_GRAIN) == 1) {
    TransformFrontFaces(viewParams, project);
    return;
  }
  int faced[MAX_RANGES + 1] = {};
  const int faceRanges = TestFaces(viewParams, faced);
  FRAMETIMES::Mark(5, "faces");
  const uint8_t* visible = g.pointVisible;
  FRAMEPOOL::ForRanges(g.numPoints, POINT_GRAIN, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i)
      if (visible[i])
        project(i);
  });
  FRAMETIMES::Mark(6, "points");
  // The front faces registered, and their depth ranges, in one pass.
  RegisterFaces(viewParams, faceRanges, faced, true);
  FRAMETIMES::Mark(7, "register");
}

template <typename PROJECT>
void G3DPOLYHEDRON::TransformFrontFaces(G3DVIEW* viewParams, const PROJECT& project) {
  // On one thread the three passes are one: each triangle tested, a front
  // face's corners projected when it is the first to use them, then the face
  // registered with its depth range. Each visible point is projected once,
  // the table is in mesh order: the values and the table of the passes.
  GEOMETRYDATA& g = geometry;
  const DETAILDATA* level = CurrentDetail();
  FACETEST test{&g, &localToWorld, viewParams->eyePosition, lightSource,
                MinValue(level->shadeFlags, viewParams->shadeFlags) == G3D_SHADE_FLAT &&
                    lightSource != nullptr};
  uint8_t* pointVisible = g.pointVisible;
  const G3DSCREENPOINT* screen = g.screenPoints;
  G3DSHAPE** table = viewParams->shapeTable;
  const int capacity = viewParams->shapeCapacity;
  const int first = viewParams->shapeCount;
  int at = first;
  // The sort's keys made here too, while the depths are at hand.
  uint64_t* keys = viewParams->sortKeys;
  uint32_t* far = viewParams->sortFar;
  const int keyRoom = keys != nullptr && far != nullptr ? viewParams->keyRoom : 0;
  uint32_t low = viewParams->keyLow, high = viewParams->keyHigh;
  for (int i = 0; i < g.numPolys; ++i) {
    G3DPOLY& poly = g.polys[i];
    if (!test(i, poly))
      continue;
    float z[3];
    for (int k = 0; k < 3; ++k) {
      const int p = poly.point[k];
      if (!pointVisible[p]) {
        pointVisible[p] = 1;
        project(p);
      }
      z[k] = screen[p].z;
    }
    if (at < capacity)
      table[at] = &poly;
    const float nearest = MinValue(MinValue(z[0], z[1]), z[2]);
    const float farthest = MaxValue(MaxValue(z[0], z[1]), z[2]);
    poly.depthMin = nearest;
    poly.depthMax = farthest;
    if (at < keyRoom) {
      const uint32_t key = FarthestFirst(nearest);
      keys[at] = static_cast<uint64_t>(key) << 32 | static_cast<uint32_t>(at);
      far[at] = FarthestFirst(farthest);
      low = std::min(low, key);
      high = std::max(high, key);
    }
    ++at;
  }
  viewParams->shapeCount = std::min(at, std::max(capacity, first));
  viewParams->keyLow = low;
  viewParams->keyHigh = high;
  FRAMETIMES::Mark(8, "faces+points+register");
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
  GEOMETRYDATA& g = geometry;
  FACETEST test{&g, &localToWorld, viewParams->eyePosition, light,
                MinValue(level->shadeFlags, viewParams->shadeFlags) == G3D_SHADE_FLAT && light != nullptr};
  uint8_t* pointVisible = g.pointVisible;
  // Ranges share points, whose marks are therefore atomic stores of the same 1.
  const int ranges = FRAMEPOOL::Ranges(g.numPolys, POLY_GRAIN);
  FRAMEPOOL::ForRanges(g.numPolys, POLY_GRAIN, [&](int r, int begin, int end) {
    int count = 0;
    for (int i = begin; i < end; ++i) {
      G3DPOLY& poly = g.polys[i];
      if (test(i, poly)) {
        ++count;
        for (int k = 0; k < 3; ++k)
          __atomic_store_n(&pointVisible[poly.point[k]], static_cast<uint8_t>(1), __ATOMIC_RELAXED);
      }
    }
    faced[r + 1] = count;
  });
  return ranges;
}

void G3DPOLYHEDRON::RegisterFaces(G3DVIEW* viewParams, int ranges, int* faced, bool minMax) {
  if (ranges == 0)
    return;
  // The sort makes these shapes' keys itself.
  viewParams->keysMade = false;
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
