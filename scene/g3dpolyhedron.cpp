// G3DPOLYHEDRON: geometry management, preparation after loading, texture
// mapping, detail levels, morphing and the collision test.
#include "scene/g3dpolyhedron.h"

#include <cmath>
#include <new>

#include "platform/globals.h"
#include "scene/g3dmath.h"

// Manages a triangle mesh: storage, prepared normals, texture coordinates, detail choice, morphing
// and segment hits. Points and triangles must be created and filled before Init, which derives the
// centre and the normals; ComputeRadius then needs that centre, and CheckCollision needs the
// radius and a current localToWorld. Normals are stored as tips, meaning base point plus
// direction, so the matrix that carries points carries them as well. CreateMorphData stores
// per-step offsets that Warp adds straight to the local points.
G3DPOLYHEDRON::G3DPOLYHEDRON() {
  type = G3D_OBJECT_POLYHEDRON;
  // Levels 0 and 1 are never chosen for a real distance, level 2 reaches as
  // far as an object is drawn by default; so choosing a level by distance
  // keeps the full modes until the object is out of sight.
  detail[0] = DETAILDATA{-1.0f, G3D_SHADE_NONE, G3D_FACE_WIREFRAME};
  detail[1] = DETAILDATA{-1.0f, G3D_SHADE_FLAT, G3D_FACE_SOLID};
  // The distance is copied here, so a later SetMaxVisibleDistance leaves this level's limit
  // unchanged.
  detail[2] = DETAILDATA{maxVisibleDistance, G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED};
}

G3DPOLYHEDRON::~G3DPOLYHEDRON() {
  DestroyGeometryData();
  DestroyMorphData();
}

int G3DPOLYHEDRON::CreateGeometryData(int pointCount, int polyCount) {
  // The second call runs only if the first succeeds; a failure of either releases both, so no
  // half-built mesh remains.
  if (CreateGeometryPoints(pointCount) && CreateGeometryPolys(polyCount))
    return 1;
  DestroyGeometryData();
  return 0;
}

int G3DPOLYHEDRON::CreateGeometryPoints(int count) {
  return geometry.CreatePoints(count);
}

int G3DPOLYHEDRON::CreateGeometryPolys(int count) {
  if (!geometry.CreatePolys(count))
    return 0;
  for (int i = 0; i < geometry.numPolys; ++i)
    geometry.polys[i].object = this;
  return 1;
}

void G3DPOLYHEDRON::DestroyGeometryData() {
  geometry.DestroyPoints();
  geometry.DestroyPolys();
}

void G3DPOLYHEDRON::SetMaterial(G3DMATERIAL* material) {
  for (int i = 0; i < geometry.numPolys; ++i)
    geometry.polys[i].material = material;
}

void G3DPOLYHEDRON::SetShadeFlags(int level, int value) {
  if (DETAILDATA* levelData = GetDetailData(level))
    levelData->shadeFlags = value;
}

void G3DPOLYHEDRON::SetFaceFlags(int level, int value) {
  if (DETAILDATA* levelData = GetDetailData(level))
    levelData->faceFlags = value;
}

DETAILDATA* G3DPOLYHEDRON::GetDetailData(int level) {
  if (level < 0 || level >= G3D_DETAIL_LEVELS)
    return nullptr;
  return &detail[level];
}

const DETAILDATA* G3DPOLYHEDRON::GetDetailData(int level) const {
  if (level < 0 || level >= G3D_DETAIL_LEVELS)
    return nullptr;
  return &detail[level];
}

const DETAILDATA* G3DPOLYHEDRON::CurrentDetail() const {
  return GetDetailData(curDetail);
}

void G3DPOLYHEDRON::SetDetailData(float distance) {
  curDetail = G3D_DETAIL_NONE;
  for (int i = 0; i < G3D_DETAIL_LEVELS; ++i) {
    if (distance <= detail[i].maxDistance) {
      curDetail = i;
      return;
    }
  }
}

void G3DPOLYHEDRON::MapTexture(float u0, float v0, float u1, float v1, float u2, float v2) {
  float values[6] = {u0, v0, u1, v1, u2, v2};
  for (float& value : values) {
    // Only values above 1 wrap: 2.25 becomes 0.25, while exactly 1 stays and maps to texel 255,
    // and negative values are not wrapped.
    if (value > 1.0f)
      value -= std::floor(value);
    // 0.5 gives 127.5 texels, stored as 8355840.
    value = static_cast<float>(value * 255.0 * 65536.0);
  }
  for (int i = 0; i < geometry.numPolys; ++i) {
    G3DPOLY& poly = geometry.polys[i];
    poly.texU0 = values[0];
    poly.texV0 = values[1];
    poly.texU1 = values[2];
    poly.texV1 = values[3];
    poly.texU2 = values[4];
    poly.texV2 = values[5];
  }
}

void G3DPOLYHEDRON::Init() {
  ComputeCenter();
  for (LISTOBJECT* node = children->GetHead(); node != nullptr; node = node->next)
    if (node->object != nullptr)
      node->object->Init();
  // These three steps depend on each other: the first clears the sums and counts corners, the
  // second adds triangle normals into the sums, the third turns the sums into tips.
  CountPointShare();
  ComputePolyLocalNormals();
  ComputePointLocalNormals();
  // The counts served the point normals only: no frame reads them.
  geometry.ReleaseShares();
}

void G3DPOLYHEDRON::ComputeCenter() {
  if (geometry.localPoints == nullptr || geometry.numPoints == 0)
    return;
  const FLPVECTOR* points = geometry.localPoints;
  float minimum[3] = {points[0].x, points[0].y, points[0].z};
  float maximum[3] = {points[0].x, points[0].y, points[0].z};
  for (int i = 1; i < geometry.numPoints; ++i) {
    const float value[3] = {points[i].x, points[i].y, points[i].z};
    for (int axis = 0; axis < 3; ++axis) {
      if (value[axis] < minimum[axis])
        minimum[axis] = value[axis];
      else if (value[axis] > maximum[axis])
        maximum[axis] = value[axis];
    }
  }
  // The middle of the bounding box, not the mean: x values 0, 1 and 10 give 5.
  localCenter.x = (minimum[0] + maximum[0]) * 0.5f;
  localCenter.y = (minimum[1] + maximum[1]) * 0.5f;
  localCenter.z = (minimum[2] + maximum[2]) * 0.5f;
}

float G3DPOLYHEDRON::ComputeRadius() {
  float pointReach = 0.0f;
  for (int i = 0; i < geometry.numPoints; ++i) {
    float distance = FLPVectorDistance(localCenter, geometry.localPoints[i]);
    if (distance > pointReach)
      pointReach = distance;
  }
  // The base version resets radius to 0 and stores the children's reach there, which is why
  // pointReach is kept apart until now.
  G3DOBJECT::ComputeRadius(); // the children's reach
  if (pointReach > radius)
    radius = pointReach;
  return radius;
}

void G3DPOLYHEDRON::CountPointShare() {
  for (int i = 0; i < geometry.numPoints; ++i)
    geometry.localNormals[i] = FLPVECTOR{};
  // Without a count array the later averaging is skipped, and normalising still yields the same
  // direction.
  if (geometry.CreateShares() == 0 || geometry.pointShare == nullptr)
    return;
  for (int i = 0; i < geometry.numPolys; ++i) {
    const G3DPOLY& poly = geometry.polys[i];
    for (int corner : poly.point)
      ++geometry.pointShare[corner];
  }
}

void G3DPOLYHEDRON::ComputePolyLocalNormals() {
  for (int i = 0; i < geometry.numPolys; ++i) {
    const G3DPOLY& poly = geometry.polys[i];
    const FLPVECTOR& p0 = geometry.localPoints[poly.point[0]];
    FLPVECTOR edge1;
    FLPVECTOR edge2;
    FLPVectorSub(p0, geometry.localPoints[poly.point[1]], edge1);
    FLPVectorSub(p0, geometry.localPoints[poly.point[2]], edge2);
    FLPVECTOR normal;
    // Winding picks the side: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1). A triangle
    // without area gives a zero vector, which normalising leaves alone.
    FLPVectorCross(edge1, edge2, normal);
    FLPVectorNormalize(normal);
    if (flipNormals) {
      normal.x = -normal.x;
      normal.y = -normal.y;
      normal.z = -normal.z;
    }
    // Unit normals are summed, so a small triangle weighs as much as a large one. At this stage
    // localNormals holds directions, not tips.
    for (int corner : poly.point) {
      FLPPOINT& sum = geometry.localNormals[corner];
      sum.x += normal.x;
      sum.y += normal.y;
      sum.z += normal.z;
    }
    FLPVECTOR tip;
    // p0 (5, 0, 0) with normal (0, 0, 1) is stored as (5, 0, 1).
    FLPVectorAdd(p0, normal, tip);
    geometry.polyLocalNormals[i] = tip;
    geometry.polyFirstCorner[i] = poly.point[0];
  }
}

void G3DPOLYHEDRON::ComputePointLocalNormals() {
  for (int i = 0; i < geometry.numPoints; ++i) {
    FLPVECTOR normal = geometry.localNormals[i];
    const int share = geometry.pointShare != nullptr ? geometry.pointShare[i] : 0;
    if (share > 0) {
      float count = static_cast<float>(share);
      normal.x /= count;
      normal.y /= count;
      normal.z /= count;
    }
    FLPVectorNormalize(normal);
    FLPVECTOR tip;
    FLPVectorAdd(geometry.localPoints[i], normal, tip);
    geometry.localNormals[i] = tip;
  }
}

// Finds t where p + t * v meets the plane ax + by + cz + d = 0. For the plane z = 10, p at the
// origin and v (0, 0, 20), t is 0.5. A direction parallel to the plane gives -1, which
// CheckCollision rejects because it wants t above 0.
float G3DPOLYHEDRON::ComputeTforPoly(float a, float b, float c, float d, const FLPVECTOR& p,
                                     const FLPVECTOR& v) {
  float denominator = a * v.x + b * v.y + c * v.z;
  if (denominator == 0.0f)
    return -1.0f;
  return -(a * p.x + b * p.y + c * p.z + d) / denominator;
}

namespace {

bool StrictlyInside(float value, float low, float high) {
  return low < value && value < high;
}

// Strictly inside the cube centre +- half on every axis.
bool InsideCube(const FLPVECTOR& p, const FLPVECTOR& centre, float half) {
  return StrictlyInside(p.x, centre.x - half, centre.x + half) &&
         StrictlyInside(p.y, centre.y - half, centre.y + half) &&
         StrictlyInside(p.z, centre.z - half, centre.z + half);
}

} // namespace

FLPVECTOR G3DPOLYHEDRON::WorldPoint(int point) const {
  return TransformPoint(geometry.localPoints[point], localToWorld);
}

G3DPOLYHEDRON::BOX G3DPOLYHEDRON::PolyWorldBox(int poly) const {
  const int* corner = geometry.polys[poly].point;
  const FLPVECTOR p0 = WorldPoint(corner[0]);
  const FLPVECTOR p1 = WorldPoint(corner[1]);
  const FLPVECTOR p2 = WorldPoint(corner[2]);
  return BOX{MinValue(MinValue(p0.x, p1.x), p2.x), MaxValue(MaxValue(p0.x, p1.x), p2.x),
             MinValue(MinValue(p0.y, p1.y), p2.y), MaxValue(MaxValue(p0.y, p1.y), p2.y),
             MinValue(MinValue(p0.z, p1.z), p2.z), MaxValue(MaxValue(p0.z, p1.z), p2.z)};
}

FLPVECTOR G3DPOLYHEDRON::PolyWorldNormal(int poly) const {
  // Subtracting the carried base cancels the translation. The length follows the scale in
  // localToWorld and is not brought back to 1; ComputeTforPoly tolerates that because the length
  // cancels in its quotient.
  return TransformTip(geometry.polyLocalNormals[poly], localToWorld,
                      WorldPoint(geometry.polys[poly].point[0]));
}

FLPVECTOR G3DPOLYHEDRON::PointWorldNormal(int point) const {
  return TransformTip(geometry.localNormals[point], localToWorld, WorldPoint(point));
}

void G3DPOLYHEDRON::CheckCollision(const FLPVECTOR& from, const FLPVECTOR& to, G3DHIT* hits, int* counter,
                                   int limit, float reach, float margin) {
  if (hits == nullptr || counter == nullptr || *counter >= limit)
    return;
  // One end of the segment has to lie in the cube of half-side radius; otherwise the children are
  // skipped too, since radius takes in their reach.
  if (!InsideCube(from, worldCenter, radius) && !InsideCube(to, worldCenter, radius))
    return;
  FLPVECTOR dir;
  // dir spans the whole segment, so t is 1 at its end, and a reach of 1.5 looks half a segment
  // past it.
  FLPVectorSub(from, to, dir);
  for (int i = 0; i < geometry.numPolys; ++i) {
    G3DPOLY& poly = geometry.polys[i];
    const FLPVECTOR n = PolyWorldNormal(i);
    const FLPVECTOR p0 = WorldPoint(poly.point[0]);
    float t = ComputeTforPoly(n.x, n.y, n.z, -FLPVectorDot(n, p0), from, dir);
    if (!(t > 0.0f && t < reach))
      continue;
    float hx = from.x + t * dir.x;
    float hy = from.y + t * dir.y;
    float hz = from.z + t * dir.z;
    const BOX box = PolyWorldBox(i);
    // The box test is strict, and a triangle lying square to an axis has no thickness there: with
    // z 10 at all corners and margin 0, 10 < 10 fails, so such a triangle needs a positive margin
    // to be hit.
    if (StrictlyInside(hx, box.xMin - margin, box.xMax + margin) &&
        StrictlyInside(hy, box.yMin - margin, box.yMax + margin) &&
        StrictlyInside(hz, box.zMin - margin, box.zMax + margin)) {
      // Hits are stored in triangle order, not by t, and point into the mesh's own array, so they
      // are valid no longer than the geometry.
      hits[*counter].shape = &poly;
      hits[*counter].t = t;
      ++*counter;
      if (*counter >= limit)
        return;
    }
  }
  G3DOBJECT::CheckCollision(from, to, hits, counter, limit, reach, margin);
}

int G3DPOLYHEDRON::CreateMorphData(const GEOMETRYDATA* target, int steps) {
  // Rejected before the old morph is dropped, so a bad step count leaves a running morph in place;
  // later failures do not.
  if (steps <= 0)
    return 0;
  DestroyMorphData();
  // A target may have fewer points than the mesh; this morph leaves the points beyond its count
  // where they are.
  if (target == nullptr || target->numPoints > geometry.numPoints ||
      (target->numPoints > 0 && target->localPoints == nullptr)) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  MORPHDATA* record = new (std::nothrow) MORPHDATA;
  if (record == nullptr) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  if (target->numPoints > 0) {
    record->deltas = new (std::nothrow) FLPVECTOR[static_cast<size_t>(target->numPoints)];
    if (record->deltas == nullptr) {
      delete record;
      errorHandler.SetError(ERROR_MEMORY);
      return 0;
    }
  }
  record->numDeltas = target->numPoints;
  record->steps = steps;
  float count = static_cast<float>(steps);
  for (int i = 0; i < target->numPoints; ++i) {
    const FLPVECTOR& goal = target->localPoints[i];
    const FLPVECTOR& own = geometry.localPoints[i];
    record->deltas[i].x = (goal.x - own.x) / count;
    record->deltas[i].y = (goal.y - own.y) / count;
    record->deltas[i].z = (goal.z - own.z) / count;
  }
  record->current = 0;
  morph = record;
  return 1;
}

void G3DPOLYHEDRON::Warp(int n) {
  if (morph == nullptr)
    return;
  // With steps 10 and current 7, asking for 5 gives 10 - 7 - 1 = 2, so a morph adds at most steps
  // - 1 offsets to a point.
  if (morph->current + n >= morph->steps)
    n = morph->steps - morph->current - 1;
  // A negative n is ignored, so a morph cannot run backwards.
  if (n <= 0)
    return;
  float factor = static_cast<float>(n);
  // The geometry may have been recreated with fewer points since the morph was made.
  int count = MinValue(morph->numDeltas, geometry.numPoints);
  for (int i = 0; i < count; ++i) {
    FLPVECTOR& point = geometry.localPoints[i];
    point.x += factor * morph->deltas[i].x;
    point.y += factor * morph->deltas[i].y;
    point.z += factor * morph->deltas[i].z;
  }
  // Counting the steps actually taken keeps a later warp from carrying the
  // points past the last step.
  morph->current += n;
  // Releasing the record ends the morph; further calls stop at the null test.
  if (morph->current >= morph->steps - 1)
    DestroyMorphData();
}

void G3DPOLYHEDRON::DestroyMorphData() {
  delete morph;
  morph = nullptr;
}
