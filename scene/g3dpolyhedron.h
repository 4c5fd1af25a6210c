// G3DPOLYHEDRON: a triangle mesh placed in the scene. It owns its
// GEOMETRYDATA, prepares it after loading (centre, radius, point sharing,
// face and point normals), carries it through the frame pipeline (world
// transform, back-face culling, lighting, depth cueing, haze, projection and
// shape registration) and answers the camera's collision test.
#pragma once

#include "scene/detaildata.h"
#include "scene/g3dobject.h"
#include "scene/geometrydata.h"
#include "scene/morphdata.h"

class G3DMATERIAL;

constexpr int G3D_DETAIL_LEVELS = 3;
constexpr int G3D_DETAIL_NONE = -1; // curDetail when the mesh is not drawn
// The last level: the one the detail distances keep out to the visible distance.
constexpr int G3D_DETAIL_LAST = G3D_DETAIL_LEVELS - 1;

class G3DPOLYHEDRON : public G3DOBJECT {
public:
  G3DPOLYHEDRON();
  ~G3DPOLYHEDRON() override;

  // Geometry. Each Create returns 1, or 0 when the count cannot be allocated
  // (the part concerned is then empty).
  int CreateGeometryData(int pointCount, int polyCount);
  int CreateGeometryPoints(int count);
  // The triangles are created pointing back at this mesh.
  int CreateGeometryPolys(int count);
  void DestroyGeometryPoints() { geometry.DestroyPoints(); }
  void DestroyGeometryPolys() { geometry.DestroyPolys(); }
  void DestroyGeometryData();
  // Empties the record without freeing: for a caller that took the arrays.
  void InitGeometryData() { geometry.Forget(); }
  GEOMETRYDATA* GetGeometryData() { return &geometry; }
  const GEOMETRYDATA* GetGeometryData() const { return &geometry; }

  void SetMaterial(G3DMATERIAL* material);
  void SetLightSource(G3DLIGHT* light) { lightSource = light; }
  void SetFlipNormals(int value) { flipNormals = value; }

  // Detail levels; a level outside 0 to 2 is ignored (null from
  // GetDetailData).
  void SetShadeFlags(int level, int value);
  void SetFaceFlags(int level, int value);
  int GetCurDetail() const { return curDetail; }
  DETAILDATA* GetDetailData(int level);
  const DETAILDATA* GetDetailData(int level) const;
  // Chooses the first level whose maxDistance reaches the distance, or
  // G3D_DETAIL_NONE.
  void SetDetailData(float distance);

  // Gives every triangle the same texture triangle; the values are texture
  // fractions, those above 1 wrapped to their fractional part.
  void MapTexture(float u0, float v0, float u1, float v1, float u2, float v2);

  void Init() override;
  void ComputeCenter() override;
  float ComputeRadius() override;
  void CountPointShare();
  void ComputePolyLocalNormals();
  void ComputePointLocalNormals();

  // A point in world space, carried through the last world transform
  // (localToWorld); the mesh keeps no world-space copy of its points.
  FLPVECTOR WorldPoint(int point) const;
  // A triangle's world-space box: its corners' smallest and largest world
  // x, y and z.
  struct BOX {
    float xMin, xMax, yMin, yMax, zMin, zMax;
  };
  BOX PolyWorldBox(int poly) const;
  // A triangle's face normal and a point's normal in world space (directions
  // of the scale factor's length), carried through the last world transform.
  FLPVECTOR PolyWorldNormal(int poly) const;
  FLPVECTOR PointWorldNormal(int point) const;

  void CheckCollision(const FLPVECTOR& from, const FLPVECTOR& to, G3DHIT* hits, int* counter, int limit,
                      float reach, float margin) override;
  // Parameter t where p + t v meets the plane a x + b y + c z + d = 0; -1
  // when the direction is parallel to the plane.
  static float ComputeTforPoly(float a, float b, float c, float d, const FLPVECTOR& p, const FLPVECTOR& v);

  // Prepares a morph towards the target's points in the given number of
  // steps. 1 when the morph is ready; 0 when steps is not positive, the
  // target has more points than this mesh or memory runs out.
  int CreateMorphData(const GEOMETRYDATA* target, int steps);
  // Moves every point n steps along the morph, never past the last step.
  // Normals and transforms are left for the caller to rebuild.
  void Warp(int n);
  void DestroyMorphData();
  const MORPHDATA* GetMorphData() const { return morph; }

  // Frame pipeline.
  void UpdateLocalToWorld() override;
  void UpdateWorldToCamera(const FLPMATRIX& view, G3DVIEW* viewParams) override;
  void CountShapes(int* counter) override;
  void CheckMeshVisibility(G3DVIEW* viewParams);
  void GetPolyMinMax();

  int curDetail = 2;
  DETAILDATA detail[G3D_DETAIL_LEVELS];
  GEOMETRYDATA geometry;
  MORPHDATA* morph = nullptr;
  int flipNormals = 0;

private:
  // CheckMeshVisibility in two steps: the test of every triangle, range by
  // range (the front faces of each range counted in faced[r + 1]; returns
  // the ranges), then their registration after the table's earlier shapes,
  // with their depth ranges too when minMax (GetPolyMinMax's work, for a
  // frame whose points have been projected in between).
  int TestFaces(G3DVIEW* viewParams, int* faced);
  // The frame's three passes (test, projection, registration) as one, for a
  // mesh drawn on one thread; project carries a point to the screen.
  template <typename PROJECT> void TransformFrontFaces(G3DVIEW* viewParams, const PROJECT& project);
  void RegisterFaces(G3DVIEW* viewParams, int ranges, int* faced, bool minMax);
  // detail[curDetail], or null when the mesh has no level in use.
  const DETAILDATA* CurrentDetail() const;
};
