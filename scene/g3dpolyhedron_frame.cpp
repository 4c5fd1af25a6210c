// G3DPOLYHEDRON frame pipeline: every frame back-face culling, light levels, depth
// cueing, haze, projection and registration of the front-facing triangles.
// Nothing here allocates: the frame loop runs on the arrays made at load time.
// Long loops are shared among the frame's threads when there are several.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#define CORV_FACE_VECTORS 1
#else
#define CORV_FACE_VECTORS 0
#endif

#include "scene/framepool.h"
#include "scene/frametimes.h"
#include "scene/g3dlight.h"
#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"
#include "scene/pointprojection.h"
#include "scene/shaperows.h"
#include "scene/sortkey.h"

namespace {

// Below these counts a loop is not worth sharing among threads.
constexpr int POINT_GRAIN = 4096;
constexpr int POLY_GRAIN = 4096;
// FRAMEPOOL::Ranges gives at most two ranges a thread.
constexpr int MAX_RANGES = 2 * 256;
#if CORV_FACE_VECTORS
// How many triangles ahead of the one pass the records of last frame's front
// faces are asked for.
constexpr int RECORDS_AHEAD = 32;
#endif
// Triangles the one pass tests before it projects their fresh points and
// registers their front faces (a multiple of four).
constexpr int FACE_BLOCK = 64;
// Points listed for projection at a time by the shared points pass.
constexpr int POINT_BATCH = 64;

// A registered face's depth range and, while there is room, the sort's keys
// for it (the nearest depth above the table index, and the farthest), with
// the least and greatest key seen.
[[gnu::always_inline]] inline void RecordRange(G3DPOLY& poly, float nearest, float farthest, int at,
                                               int keyRoom, uint64_t* keys, uint32_t* far, uint32_t& low,
                                               uint32_t& high) {
  poly.depthMin = nearest;
  poly.depthMax = farthest;
  if (at < keyRoom) {
    const uint32_t key = FarthestFirst(nearest);
    keys[at] = static_cast<uint64_t>(key) << 32 | static_cast<uint32_t>(at);
    far[at] = FarthestFirst(farthest);
    low = std::min(low, key);
    high = std::max(high, key);
  }
}

[[gnu::always_inline]] inline void RecordDepths(G3DPOLY& poly, float z0, float z1, float z2, int at,
                                                int keyRoom, uint64_t* keys, uint32_t* far, uint32_t& low,
                                                uint32_t& high) {
  RecordRange(poly, MinValue(MinValue(z0, z1), z2), MaxValue(MaxValue(z0, z1), z2), at, keyRoom, keys, far,
              low, high);
}

// The rows for the bands that registration writes (by table index, below
// capacity), with what their test needs set up once a mesh.
struct ROWWRITER {
  uint32_t* rows;
  int capacity;
  int numPoints;
  float nearClipZ;
  float box[4];
#if CORV_SHAPEROWS_LANES
  SHAPEROWS::LANES lanes;
#endif

  ROWWRITER(const G3DVIEW& view, int points)
      : rows(view.shapeRows), capacity(view.rowsCapacity), numPoints(points),
        nearClipZ(view.nearClipZ), box{view.rowBox[0], view.rowBox[1], view.rowBox[2], view.rowBox[3]}
#if CORV_SHAPEROWS_LANES
        ,
        lanes(view.nearClipZ, view.rowBox)
#endif
  {
  }

#if CORV_SHAPEROWS_LANES
  // Four front faces registered at table entries at .. at + 3, which the
  // table, the keys and the rows (when written) all have room for: their
  // entries, rows, depth ranges and keys, as Record and the table entry of
  // each in turn would leave them.
  [[gnu::always_inline]] void RecordFour(G3DPOLY* const* four, const G3DSCREENPOINT* screen, G3DSHAPE** table,
                                         int at, uint64_t* keys, uint32_t* far, uint32_t& low,
                                         uint32_t& high) const {
    const SHAPEROWS::FOUR f =
        SHAPEROWS::Of(lanes, screen, four[0]->point, four[1]->point, four[2]->point, four[3]->point);
    if (rows != nullptr)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + at), f.rows);
    alignas(16) float nearest[4], farthest[4];
    alignas(16) uint32_t nearKey[4];
    _mm_store_ps(nearest, f.nearest);
    _mm_store_ps(farthest, f.farthest);
    const __m128i nk = FarthestFirstLanes(f.nearest);
    _mm_store_si128(reinterpret_cast<__m128i*>(nearKey), nk);
    const __m128i index = _mm_add_epi32(_mm_set1_epi32(at), _mm_setr_epi32(0, 1, 2, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(keys + at), _mm_unpacklo_epi32(index, nk));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(keys + at + 2), _mm_unpackhi_epi32(index, nk));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(far + at), FarthestFirstLanes(f.farthest));
    for (int t = 0; t < 4; ++t) {
      four[t]->depthMin = nearest[t];
      four[t]->depthMax = farthest[t];
      table[at + t] = four[t];
      low = std::min(low, nearKey[t]);
      high = std::max(high, nearKey[t]);
    }
  }
#endif

  // A registered face's rows and, when depths is set, its depth range and
  // keys (as RecordDepths), from one read of each corner.
  [[gnu::always_inline]] void Record(G3DPOLY& poly, const G3DSCREENPOINT* screen, int at, bool depths,
                                     int keyRoom, uint64_t* keys, uint32_t* far, uint32_t& low,
                                     uint32_t& high) const {
#if CORV_SHAPEROWS_LANES
    float nearest, farthest;
    const uint32_t r = SHAPEROWS::Of(lanes, screen[poly.point[0]], screen[poly.point[1]],
                                     screen[poly.point[2]], nearest, farthest);
    if (at < capacity)
      rows[at] = r;
    if (depths)
      RecordRange(poly, nearest, farthest, at, keyRoom, keys, far, low, high);
#else
    if (at < capacity)
      rows[at] = SHAPEROWS::Of(screen, numPoints, poly.point, nearClipZ, box);
    if (depths)
      RecordDepths(poly, screen[poly.point[0]].z, screen[poly.point[1]].z, screen[poly.point[2]].z, at,
                   keyRoom, keys, far, low, high);
#endif
  }
};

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
    const FLPVECTOR p0 = TransformPoint(g->localPoints[g->polyFirstCorner[i]], *m);
    const FLPVECTOR normal = TransformTip(g->polyLocalNormals[i], *m, p0);
    FLPVECTOR sight;
    FLPVectorSub(eye, p0, sight);
    const int faces = FLPVectorDot(normal, sight) > 0.0f ? 1 : 0;
    Mark(i, poly, faces, p0, normal);
    return faces != 0;
  }

  [[gnu::always_inline]] void Mark(int i, G3DPOLY& poly, int faces, const FLPVECTOR& p0,
                                   const FLPVECTOR& normal) const {
    // The facing byte is the record's mark of the frame before.
    if (g->polyFacing[i] != faces) {
      poly.visible = faces;
      g->polyFacing[i] = static_cast<uint8_t>(faces);
    }
    if (faces != 0 && flat)
      poly.intensity = light->ComputeIntensity(&p0, &normal);
  }
};

#if CORV_FACE_VECTORS
// The face test's arithmetic for four triangles in the lanes of a register:
// the same operations in the same order as the scalar test, so every value
// is the one it computes. The matrix and the eye are spread over the lanes
// once a mesh.
struct FACELANES {
  __m128 m[4][3]; // m[row][column] in every lane
  __m128 eye[3];

  FACELANES(const FLPMATRIX& a, const FLPVECTOR& e) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c)
        m[r][c] = _mm_set1_ps(a[r][c]);
    eye[0] = _mm_set1_ps(e.x);
    eye[1] = _mm_set1_ps(e.y);
    eye[2] = _mm_set1_ps(e.z);
  }

  // ((a m0c + b m1c) + c m2c) + m3c, TransformPoint's order.
  [[gnu::always_inline]] __m128 Column(__m128 a, __m128 b, __m128 c, int column) const {
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a, m[0][column]), _mm_mul_ps(b, m[1][column])),
                                 _mm_mul_ps(c, m[2][column])),
                      m[3][column]);
  }
};

// Bit k of the result: triangle i + k faces the camera. With a light (flat
// shading), the four faces' light levels are worked out too, into level.
[[gnu::always_inline]] inline int TestFour(const GEOMETRYDATA& g, const FACELANES& lanes, int i,
                                           const G3DLIGHT* light, float* level) {
  const int* first = g.polyFirstCorner + i;
  __m128 x = _mm_loadu_ps(&g.localPoints[first[0]].x);
  __m128 y = _mm_loadu_ps(&g.localPoints[first[1]].x);
  __m128 z = _mm_loadu_ps(&g.localPoints[first[2]].x);
  __m128 w = _mm_loadu_ps(&g.localPoints[first[3]].x);
  _MM_TRANSPOSE4_PS(x, y, z, w);
  const __m128 px = lanes.Column(x, y, z, 0), py = lanes.Column(x, y, z, 1), pz = lanes.Column(x, y, z, 2);
  // Four normal tips side by side: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
  static_assert(sizeof(FLPPOINT) == 12);
  const float* tip = &g.polyLocalNormals[i].x;
  const __m128 t0 = _mm_loadu_ps(tip), t1 = _mm_loadu_ps(tip + 4), t2 = _mm_loadu_ps(tip + 8);
  const __m128 tx =
      _mm_shuffle_ps(t0, _mm_shuffle_ps(t1, t2, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
  const __m128 ty = _mm_shuffle_ps(_mm_shuffle_ps(t0, t1, _MM_SHUFFLE(0, 0, 1, 1)),
                                   _mm_shuffle_ps(t1, t2, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 tz = _mm_shuffle_ps(_mm_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 1, 2, 2)),
                                   _mm_shuffle_ps(t2, t2, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
  // The tip carried by the matrix minus the carried corner (TransformTip);
  // the sight line from the eye to the corner (FLPVectorSub's order).
  const __m128 nx = _mm_sub_ps(lanes.Column(tx, ty, tz, 0), px);
  const __m128 ny = _mm_sub_ps(lanes.Column(tx, ty, tz, 1), py);
  const __m128 nz = _mm_sub_ps(lanes.Column(tx, ty, tz, 2), pz);
  const __m128 sx = _mm_sub_ps(px, lanes.eye[0]);
  const __m128 sy = _mm_sub_ps(py, lanes.eye[1]);
  const __m128 sz = _mm_sub_ps(pz, lanes.eye[2]);
  const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, sx), _mm_mul_ps(ny, sy)), _mm_mul_ps(nz, sz));
  const int front = _mm_movemask_ps(_mm_cmpgt_ps(dot, _mm_setzero_ps()));
  if (light != nullptr && front != 0)
    _mm_storeu_ps(level, POINTPROJECTION::IntensityLanes(*light, px, py, pz, nx, ny, nz));
  return front;
}

// The facing bytes of four triangles (0 or 1 each, in memory order) for
// each four-bit result of TestFour.
constexpr uint32_t FacingBytes(int front) {
  uint32_t bytes = 0;
  for (int k = 0; k < 4; ++k)
    bytes |= static_cast<uint32_t>((front >> k) & 1) << (8 * k);
  return bytes;
}
constexpr uint32_t FACING_BYTES[16] = {FacingBytes(0),  FacingBytes(1),  FacingBytes(2),  FacingBytes(3),
                                       FacingBytes(4),  FacingBytes(5),  FacingBytes(6),  FacingBytes(7),
                                       FacingBytes(8),  FacingBytes(9),  FacingBytes(10), FacingBytes(11),
                                       FacingBytes(12), FacingBytes(13), FacingBytes(14), FacingBytes(15)};

// Triangles i .. i + 3 tested and marked as FACETEST::Mark leaves them: the
// records' marks only when they change, the four facing bytes in one store,
// a front face's light level when flat; each front face then goes to
// each(index, poly).
template <class Each>
[[gnu::always_inline]] inline void TestAndMarkFour(GEOMETRYDATA& g, const FACELANES& lanes, int i,
                                                   const G3DLIGHT* light, bool flat, Each&& each) {
  float level[4];
  const int front = TestFour(g, lanes, i, flat ? light : nullptr, level);
  G3DPOLY* poly = g.polys + i;
  // The facing bytes are the records' marks of the frame before: a record is
  // touched only when its mark changes or it faces the camera.
  uint32_t before;
  std::memcpy(&before, g.polyFacing + i, 4);
  if (before != FACING_BYTES[front]) {
    for (int k = 0; k < 4; ++k) {
      const int faces = (front >> k) & 1;
      if (((before >> (8 * k)) & 0xFF) != static_cast<uint32_t>(faces))
        poly[k].visible = faces;
    }
    std::memcpy(g.polyFacing + i, &FACING_BYTES[front], 4);
  }
  for (int rest = front; rest != 0; rest &= rest - 1) {
    const int k = __builtin_ctz(static_cast<unsigned>(rest));
    if (flat)
      poly[k].intensity = level[k];
    each(i + k, poly[k]);
  }
}
#endif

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
    // The visible points listed a batch at a time (without a branch: every
    // point is written, a visible one kept), then projected four at a time.
    int batch[POINT_BATCH + 1];
    for (int start = begin; start < end; start += POINT_BATCH) {
      const int stop = std::min(end, start + POINT_BATCH);
      int n = 0;
      for (int i = start; i < stop; ++i) {
        batch[n] = i;
        n += visible[i] != 0 ? 1 : 0;
      }
      project.Many(batch, n);
    }
  });
  FRAMETIMES::Mark(6, "points");
  // The front faces registered, and their depth ranges, in one pass.
  RegisterFaces(viewParams, faceRanges, faced, true);
  FRAMETIMES::Mark(7, "register");
}

template <typename PROJECT>
void G3DPOLYHEDRON::TransformFrontFaces(G3DVIEW* viewParams, const PROJECT& project) {
  // On one thread the three passes are one, taken a block of triangles at a
  // time: each triangle tested, the points a front face is the first to use
  // projected, then the front faces registered with their depth ranges.
  // Each visible point is projected once, the table is in mesh order: the
  // values and the table of the passes.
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
  // The rows for the bands, when the frame may be drawn in bands.
  const uint32_t* rows = viewParams->shapeRows;
  const ROWWRITER rowWriter(*viewParams, g.numPoints);
  // A front face: its corners listed for projection when it is the first
  // to use them (without a branch: the list's next entry is written anyway
  // and kept only for a fresh point).
  int fresh[3 * FACE_BLOCK];
  int fronts[FACE_BLOCK];
  int freshCount = 0, frontCount = 0;
  auto list = [&](int i, const G3DPOLY& poly) {
    fronts[frontCount++] = i;
    for (int k = 0; k < 3; ++k) {
      const int p = poly.point[k];
      const int seen = pointVisible[p];
      fresh[freshCount] = p;
      freshCount += 1 - seen;
      pointVisible[p] = 1;
    }
  };
  // The block's front faces registered in order with their depth ranges and
  // keys: four at a time while the table and the keys have room for them
  // (and no rows are wanted), the rest one by one.
  auto enter = [&]() {
    int f = 0;
#if CORV_FACE_VECTORS
    for (; f + 4 <= frontCount && at + 4 <= capacity && at + 4 <= keyRoom && rows == nullptr; f += 4) {
      G3DPOLY* const four[4] = {&g.polys[fronts[f]], &g.polys[fronts[f + 1]], &g.polys[fronts[f + 2]],
                                &g.polys[fronts[f + 3]]};
      auto corner = [&](int k) {
        return _mm_setr_ps(screen[four[0]->point[k]].z, screen[four[1]->point[k]].z,
                           screen[four[2]->point[k]].z, screen[four[3]->point[k]].z);
      };
      const __m128 z0 = corner(0), z1 = corner(1), z2 = corner(2);
      alignas(16) float nearest[4], farthest[4];
      alignas(16) uint32_t nearKey[4];
      // MinValue(a, b) is _mm_min_ps(b, a) and MaxValue(a, b) _mm_max_ps(b, a),
      // for zeros of either sign and NaNs too.
      const __m128 n = _mm_min_ps(z2, _mm_min_ps(z1, z0));
      const __m128 x = _mm_max_ps(z2, _mm_max_ps(z1, z0));
      _mm_store_ps(nearest, n);
      _mm_store_ps(farthest, x);
      const __m128i nk = FarthestFirstLanes(n);
      _mm_store_si128(reinterpret_cast<__m128i*>(nearKey), nk);
      const __m128i index = _mm_add_epi32(_mm_set1_epi32(at), _mm_setr_epi32(0, 1, 2, 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(keys + at), _mm_unpacklo_epi32(index, nk));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(keys + at + 2), _mm_unpackhi_epi32(index, nk));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(far + at), FarthestFirstLanes(x));
      for (int k = 0; k < 4; ++k) {
        four[k]->depthMin = nearest[k];
        four[k]->depthMax = farthest[k];
        table[at + k] = four[k];
        low = std::min(low, nearKey[k]);
        high = std::max(high, nearKey[k]);
      }
      at += 4;
    }
#endif
    for (; f < frontCount; ++f) {
      G3DPOLY& poly = g.polys[fronts[f]];
      if (at < capacity)
        table[at] = &poly;
      if (rows != nullptr)
        rowWriter.Record(poly, screen, at, true, keyRoom, keys, far, low, high);
      else
        RecordDepths(poly, screen[poly.point[0]].z, screen[poly.point[1]].z, screen[poly.point[2]].z, at,
                     keyRoom, keys, far, low, high);
      ++at;
    }
  };
  const int count = g.numPolys;
#if CORV_FACE_VECTORS
  const FACELANES lanes(localToWorld, test.eye);
#endif
  // Block by block: the block's triangles tested (four at a time) and its
  // fresh points listed, those points projected (four at a time), then its
  // front faces registered. The block's records stay in the cache between
  // the test and the registration.
  for (int start = 0; start < count; start += FACE_BLOCK) {
    const int end = std::min(count, start + FACE_BLOCK);
    freshCount = 0;
    frontCount = 0;
    int i = start;
#if CORV_FACE_VECTORS
    for (; i + 4 <= end; i += 4) {
      // The records of the triangles that faced the camera in the frame
      // before, some way ahead: most of them face it again, and this pass
      // reads their corners.
      if (i + RECORDS_AHEAD + 4 <= count) {
        uint32_t faced;
        std::memcpy(&faced, g.polyFacing + i + RECORDS_AHEAD, 4);
        if (faced != 0) {
          const G3DPOLY* ahead = g.polys + i + RECORDS_AHEAD;
          for (int k = 0; k < 4; ++k)
            __builtin_prefetch(&ahead[k].point[0]);
        }
      }
      TestAndMarkFour(g, lanes, i, lightSource, test.flat, list);
    }
#endif
    for (; i < end; ++i) {
      G3DPOLY& poly = g.polys[i];
      if (test(i, poly))
        list(i, poly);
    }
    project.Many(fresh, freshCount);
    enter();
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
    auto front = [&](const G3DPOLY& poly) {
      ++count;
      for (int k = 0; k < 3; ++k)
        __atomic_store_n(&pointVisible[poly.point[k]], static_cast<uint8_t>(1), __ATOMIC_RELAXED);
    };
    int i = begin;
#if CORV_FACE_VECTORS
    // Four at a time, with the marks, as the one pass tests them: the same
    // values.
    const FACELANES lanes(localToWorld, test.eye);
    for (; i + 4 <= end; i += 4) {
      TestAndMarkFour(g, lanes, i, light, test.flat, [&](int, const G3DPOLY& poly) { front(poly); });
    }
#endif
    for (; i < end; ++i) {
      G3DPOLY& poly = g.polys[i];
      if (test(i, poly))
        front(poly);
    }
    faced[r + 1] = count;
  });
  return ranges;
}

void G3DPOLYHEDRON::RegisterFaces(G3DVIEW* viewParams, int ranges, int* faced, bool minMax) {
  if (ranges == 0)
    return;
  // With the depth ranges, the sort's keys are made here as well, range by
  // range; without them the sort makes these shapes' keys itself.
  uint64_t* keys = viewParams->sortKeys;
  uint32_t* far = viewParams->sortFar;
  const int keyRoom = minMax && keys != nullptr && far != nullptr ? viewParams->keyRoom : 0;
  if (!minMax)
    viewParams->keysMade = false;
  uint32_t lows[MAX_RANGES], highs[MAX_RANGES];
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
  // The rows for the bands, while the corners are at hand.
  const uint32_t* rows = viewParams->shapeRows;
  const ROWWRITER rowWriter(*viewParams, g.numPoints);
  FRAMEPOOL::ForRanges(g.numPolys, POLY_GRAIN, [&](int r, int begin, int end) {
    int at = faced[r];
    uint32_t low = ~0u, high = 0;
    auto one = [&](int i) {
      G3DPOLY& poly = g.polys[i];
      // A mesh added after the table was sized finds it full: what does not
      // fit is not drawn this frame (the table is never grown during one).
      if (at < capacity)
        table[at] = &poly;
      if (rows != nullptr)
        rowWriter.Record(poly, camera, at, minMax, keyRoom, keys, far, low, high);
      else if (minMax)
        RecordDepths(poly, camera[poly.point[0]].z, camera[poly.point[1]].z, camera[poly.point[2]].z, at,
                     keyRoom, keys, far, low, high);
      ++at;
    };
    int i = begin;
#if CORV_SHAPEROWS_LANES
    if (keyRoom > 0) {
      // Front faces four at a time while everything has room for them; the
      // facing marks read eight at a time.
      G3DPOLY* four[4];
      int held = 0;
      auto flush = [&]() {
        held = 0;
        if (at + 4 <= capacity && at + 4 <= keyRoom && (rows == nullptr || at + 4 <= rowWriter.capacity)) {
          rowWriter.RecordFour(four, camera, table, at, keys, far, low, high);
          at += 4;
          return;
        }
        for (G3DPOLY* poly : four)
          one(static_cast<int>(poly - g.polys));
      };
      for (; i + 8 <= end; i += 8) {
        uint64_t marks;
        std::memcpy(&marks, facing + i, sizeof marks);
        marks &= 0x0101010101010101ull;
        if (marks == 0)
          continue;
        // Mark k (0 or 1) to bit k.
        for (unsigned bits = static_cast<unsigned>((marks * 0x0102040810204080ull) >> 56); bits != 0;
             bits &= bits - 1) {
          four[held++] = &g.polys[i + __builtin_ctz(bits)];
          if (held == 4)
            flush();
        }
      }
      for (; i < end; ++i)
        if (facing[i]) {
          four[held++] = &g.polys[i];
          if (held == 4)
            flush();
        }
      for (int k = 0; k < held; ++k)
        one(static_cast<int>(four[k] - g.polys));
      i = end;
    }
#endif
    for (; i < end; ++i)
      if (facing[i])
        one(i);
    lows[r] = low;
    highs[r] = high;
  });
  if (keyRoom > 0)
    for (int r = 0; r < ranges; ++r) {
      viewParams->keyLow = std::min(viewParams->keyLow, lows[r]);
      viewParams->keyHigh = std::max(viewParams->keyHigh, highs[r]);
    }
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
