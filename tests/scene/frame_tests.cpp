// The per-frame mesh pipeline: world transform, culling, light levels, depth
// cueing, haze, projection and registration, down to a whole cube scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "graphics/colortable.h"
#include "scene/framepool.h"
#include "scene/g3dcamera.h"
#include "scene/g3dlight.h"
#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dworld.h"
#include "scene/shaperows.h"
#include "scene/sortkey.h"
#include "tests/scene/scenefixtures.h"

using scenefixtures::MakeCube;
using scenefixtures::MakeMesh;
using scenefixtures::MakeView;
using scenefixtures::MakeViewMatrix;
using scenefixtures::Prepare;

// Counts heap allocations while a frame runs: the frame loop must not
// allocate.
namespace {
bool countAllocations = false;
int allocations = 0;
} // namespace

void* operator new(std::size_t size) {
  if (countAllocations)
    ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}

// These replace the library's set, so malloc and free do belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr float LEVEL = 65536.0f;

// A light over a 32-level shade table: levels run from 0 to 32.
G3DLIGHT* MakeLight(float x, float y, float z) {
  static COLORTABLE shades;
  if (shades.GetNumLevels() == 0)
    shades.Create(32, 256);
  G3DLIGHT* light = new G3DLIGHT;
  light->SetPosition(x, y, z);
  light->SetShadeTable(&shades);
  return light;
}

struct Frame {
  G3DSHAPE* table[64] = {};
  G3DVIEW view = MakeView(table, 64);
};

// A mesh with room for `triangles` triangles and `points` points spread at
// random in the box of half-sides (hx, hy, hz) round its origin.
std::unique_ptr<G3DPOLYHEDRON> RandomCloud(int points, int triangles, std::mt19937& random, float hx,
                                           float hy, float hz) {
  auto pick = [&](float h) { return std::uniform_real_distribution<float>(-h, h)(random); };
  std::unique_ptr<G3DPOLYHEDRON> mesh(new G3DPOLYHEDRON);
  mesh->CreateGeometryData(points, triangles);
  GEOMETRYDATA* g = mesh->GetGeometryData();
  for (int i = 0; i < points; ++i) {
    g->localPoints[i].x = pick(hx);
    g->localPoints[i].y = pick(hy);
    g->localPoints[i].z = pick(hz);
  }
  return mesh;
}

} // namespace

TEST(Pipeline, WorldTransformCarriesPointsNormalsAndBoxes) {
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  std::unique_ptr<G3DLIGHT> light(MakeLight(0, 0, 0));
  mesh->SetScaleFactor(2.0f);
  mesh->SetPosition(5, 0, 0);
  Prepare(mesh.get());
  EXPECT_EQ(mesh->WorldPoint(1).x, 7.0f);
  EXPECT_EQ(mesh->WorldPoint(2).y, 2.0f);
  // Face and point normals are directions of the scale factor's length.
  EXPECT_EQ(mesh->PolyWorldNormal(0).z, 2.0f);
  EXPECT_EQ(mesh->PolyWorldNormal(0).x, 0.0f);
  EXPECT_EQ(mesh->PointWorldNormal(1).z, 2.0f);
  const G3DPOLYHEDRON::BOX box = mesh->PolyWorldBox(0);
  EXPECT_EQ(box.xMin, 5.0f);
  EXPECT_EQ(box.xMax, 7.0f);
  EXPECT_EQ(box.yMin, 0.0f);
  EXPECT_EQ(box.yMax, 2.0f);
  EXPECT_EQ(box.zMin, 0.0f);
  EXPECT_EQ(box.zMax, 0.0f);
  // A move carries the points; the directions stay.
  mesh->SetLightSource(light.get());
  mesh->Move(0, 0, 1);
  EXPECT_EQ(mesh->WorldPoint(1).z, 1.0f);
  EXPECT_EQ(mesh->PointWorldNormal(1).z, 2.0f);
  EXPECT_EQ(mesh->PolyWorldBox(0).zMax, 1.0f);
}

// World normals are not stored but carried through the mesh's matrix when
// asked: after a turn and a scale they must still be the faces' own normals
// in world space, scale factor long, and every box must hold its corners.
TEST(Pipeline, WorldNormalsAndBoxesFollowATurnedMesh) {
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeCube());
  mesh->SetScaleFactor(3.0f);
  mesh->SetPosition(-4, 9, 20);
  Prepare(mesh.get());
  mesh->Rotate(0.3f, 0.7f, 1.1f);
  const GEOMETRYDATA* g = mesh->GetGeometryData();
  for (int i = 0; i < g->numPolys; ++i) {
    SCOPED_TRACE(i);
    const int* c = g->polys[i].point;
    FLPVECTOR e1, e2, n;
    FLPVectorSub(mesh->WorldPoint(c[0]), mesh->WorldPoint(c[1]), e1);
    FLPVectorSub(mesh->WorldPoint(c[0]), mesh->WorldPoint(c[2]), e2);
    FLPVectorCross(e1, e2, n);
    FLPVectorNormalize(n);
    const FLPVECTOR w = mesh->PolyWorldNormal(i);
    EXPECT_NEAR(w.x, 3.0f * n.x, 1e-4);
    EXPECT_NEAR(w.y, 3.0f * n.y, 1e-4);
    EXPECT_NEAR(w.z, 3.0f * n.z, 1e-4);
    const G3DPOLYHEDRON::BOX box = mesh->PolyWorldBox(i);
    for (int k = 0; k < 3; ++k) {
      const FLPVECTOR p = mesh->WorldPoint(c[k]);
      EXPECT_TRUE(box.xMin <= p.x && p.x <= box.xMax && box.yMin <= p.y && p.y <= box.yMax &&
                  box.zMin <= p.z && p.z <= box.zMax);
    }
    EXPECT_TRUE(box.xMin == mesh->WorldPoint(c[0]).x || box.xMin == mesh->WorldPoint(c[1]).x ||
                box.xMin == mesh->WorldPoint(c[2]).x);
  }
  for (int i = 0; i < g->numPoints; ++i)
    EXPECT_NEAR(FLPVectorMagnitude(mesh->PointWorldNormal(i)), 3.0f, 1e-4) << i;
}

// The cube of scenefixtures seen from (30, 20, -50) looking along +z: the near,
// right and top faces turn towards the camera.
class CubeScene : public ::testing::Test {
protected:
  void SetUp() override {
    light = MakeLight(-10, -10, -110); // 100 in front of corner 0
    cube = MakeCube();
    cube->SetLightSource(light);
    world.AddObject(light);
    world.AddObject(cube);
    ASSERT_EQ(world.Init(), 1);
    camera.SetPosition(30, 20, -50);
    frame.view.eyePosition = camera.GetWorldPosition();
  }

  void RunFrame() {
    frame.view.shapeCount = 0;
    world.TransformWorldToCamera(MakeViewMatrix(camera.GetWorldPosition(), camera.GetAngle()), &frame.view);
  }

  const GEOMETRYDATA* g() const { return cube->GetGeometryData(); }

  G3DWORLD world;
  G3DCAMERA camera;
  G3DLIGHT* light = nullptr;
  G3DPOLYHEDRON* cube = nullptr;
  Frame frame;
};

TEST_F(CubeScene, RegistersTheFrontFacesWithTheirDepthsAndScreenPoints) {
  EXPECT_EQ(world.CountNumShapes(), 12);
  RunFrame();
  ASSERT_EQ(frame.view.shapeCount, 6);
  const int expected[6] = {0, 1, 4, 5, 8, 9}; // in mesh order
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(frame.table[i], &g()->polys[expected[i]]) << i;
  for (int i : {2, 3, 6, 7, 10, 11})
    EXPECT_EQ(g()->polys[i].visible, 0) << i;

  // Camera z is world z + 50: the near face at 40, the far corners at 60.
  struct Depth {
    int poly;
    float min, max;
  };
  for (Depth d : {Depth{0, 40, 40}, Depth{1, 40, 40}, Depth{4, 40, 60}, Depth{5, 40, 60}, Depth{8, 40, 60},
                  Depth{9, 40, 60}}) {
    EXPECT_EQ(g()->polys[d.poly].visible, 1);
    EXPECT_EQ(g()->polys[d.poly].depthMin, d.min) << d.poly;
    EXPECT_EQ(g()->polys[d.poly].depthMax, d.max) << d.poly;
  }

  // Screen x = 100 x / z + 160, y = -100 y / z + 100 in camera space.
  struct Screen {
    int point;
    float x, y;
  };
  for (Screen s :
       {Screen{0, 60, 175}, Screen{1, 110, 175}, Screen{2, 110, 125}, Screen{3, 60, 125},
        Screen{5, 126.66667f, 150}, Screen{6, 126.66667f, 116.66667f}, Screen{7, 93.33333f, 116.66667f}}) {
    SCOPED_TRACE(s.point);
    EXPECT_EQ(g()->pointVisible[s.point], 1);
    EXPECT_NEAR(g()->screenPoints[s.point].x, s.x, 1e-4);
    EXPECT_NEAR(g()->screenPoints[s.point].y, s.y, 1e-4);
  }
  EXPECT_EQ(g()->cameraPoints[1].x, -20.0f);
  EXPECT_EQ(g()->cameraPoints[1].y, -30.0f);
  EXPECT_EQ(g()->screenPoints[6].z, 60.0f);
  // The far bottom-left corner belongs to no front face: neither lit nor
  // projected.
  EXPECT_EQ(g()->pointVisible[4], 0);
  EXPECT_EQ(g()->screenPoints[4].x, 0.0f);
  EXPECT_EQ(g()->screenPoints[4].z, 0.0f);
  EXPECT_EQ(g()->cameraPoints[4].x, 0.0f);
}

TEST_F(CubeScene, GouraudLightsPointsAndFlatLightsTriangles) {
  RunFrame(); // level 2 and view 2: Gouraud
  // Corner normals average their faces; corner 0's is (1, 1, 1)/sqrt 3, and
  // the light lies straight along -z from it: 32 x 0.57735.
  EXPECT_NEAR(g()->screenPoints[0].shade, 1210791.3f, 1.0f);
  EXPECT_NEAR(g()->screenPoints[1].shade, 503719.6f, 1.0f); // normal (-2, 1, 1)/sqrt 6
  EXPECT_NEAR(g()->screenPoints[3].shade, 503719.6f, 1.0f);
  EXPECT_EQ(g()->screenPoints[5].shade, 0.0f); // faces away from the light
  EXPECT_EQ(g()->polys[0].intensity, 0.0f);

  // The smaller of the mesh's level and the view's mode decides.
  frame.view.shadeFlags = 1;
  cube->GetGeometryData()->screenPoints[0].shade = -1.0f;
  RunFrame();
  EXPECT_EQ(g()->polys[0].intensity, 32.0f * LEVEL); // square on
  EXPECT_EQ(g()->polys[4].intensity, 0.0f);          // right face, turned away
  EXPECT_EQ(g()->screenPoints[0].shade, -1.0f);      // points are not lit

  // No shading at all without a light.
  cube->SetLightSource(nullptr);
  cube->GetGeometryData()->polys[0].intensity = -1.0f;
  RunFrame();
  EXPECT_EQ(g()->polys[0].intensity, -1.0f);
  EXPECT_EQ(frame.view.shapeCount, 6);
}

TEST_F(CubeScene, AFrameAllocatesNothingAndRepeatsExactly) {
  RunFrame();
  float before = g()->screenPoints[6].x;
  countAllocations = true;
  int* volatile probe = new int(1); // the counter itself works
  delete probe;
  countAllocations = false;
  ASSERT_EQ(allocations, 1);
  allocations = 0;
  countAllocations = true;
  for (int i = 0; i < 10; ++i)
    RunFrame();
  countAllocations = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frame.view.shapeCount, 6);
  EXPECT_EQ(g()->screenPoints[6].x, before);
}

TEST_F(CubeScene, TurningTheCameraChangesWhatFacesIt) {
  // From straight in front only the near face is front-facing.
  camera.SetPosition(0, 0, -50);
  frame.view.eyePosition = camera.GetWorldPosition();
  RunFrame();
  ASSERT_EQ(frame.view.shapeCount, 2);
  EXPECT_EQ(frame.table[1], &g()->polys[1]);
  EXPECT_NEAR(g()->screenPoints[0].x, 135.0f, 1e-4); // -10 * 100 / 40 + 160

  // Turned 90 degrees about y the cube is out of sight: nothing registers.
  camera.Rotate(0, 90, 0);
  RunFrame();
  EXPECT_EQ(frame.view.shapeCount, 0);
  EXPECT_EQ(cube->IsObjectVisible(), 0);
}

TEST(Pipeline, DepthCueingAndHazeFollowCameraDepth) {
  // One triangle with corners at camera z 25, 100 and 200. The light is
  // strong enough to hold every corner at the top level (32) before cueing.
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{0, 0, 25}, {10, 0, 100}, {0, 10, 200}}, {{0, 1, 2}}));
  std::unique_ptr<G3DLIGHT> light(MakeLight(7500, 17500, -1000));
  light->intensityScale = 1000.0f * LEVEL;
  mesh->SetLightSource(light.get());
  Prepare(mesh.get());
  Frame frame;
  frame.view.depthCue = 1;
  frame.view.depthScale = 100.0f;
  frame.view.haze = 1;
  frame.view.hazeLevels = 16;
  frame.view.hazeScale = 50.0f;
  FLPMATRIX view = MakeViewMatrix({}, {});
  mesh->TransformWorldToCamera(view, &frame.view);
  ASSERT_EQ(frame.view.shapeCount, 1);
  const GEOMETRYDATA* g = mesh->GetGeometryData();
  EXPECT_EQ(g->screenPoints[0].shade, 32.0f * LEVEL);
  EXPECT_EQ(g->screenPoints[1].shade, 32.0f * LEVEL);       // at D itself: all of it
  EXPECT_FLOAT_EQ(g->screenPoints[2].shade, 16.0f * LEVEL); // twice D: half
  EXPECT_EQ(g->screenPoints[0].haze, 15.0f * LEVEL);        // nearer than H: the top level
  EXPECT_FLOAT_EQ(g->screenPoints[1].haze, 7.5f * LEVEL);   // falls as H / z
  EXPECT_FLOAT_EQ(g->screenPoints[2].haze, 3.75f * LEVEL);
  EXPECT_EQ(mesh->GetGeometryData()->polys[0].depthMin, 25.0f);
  EXPECT_EQ(mesh->GetGeometryData()->polys[0].depthMax, 200.0f);

  // Both off: the values are left alone.
  frame.view.depthCue = 0;
  frame.view.haze = 0;
  mesh->GetGeometryData()->screenPoints[2].haze = -1.0f;
  frame.view.shapeCount = 0;
  mesh->TransformWorldToCamera(view, &frame.view);
  EXPECT_EQ(g->screenPoints[2].shade, 32.0f * LEVEL);
  EXPECT_EQ(g->screenPoints[2].haze, -1.0f);
}

TEST(Pipeline, APointAtCameraDepthZeroIsProjectedAtPointOne) {
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{5, 0, 0}, {-5, 5, 20}, {-5, -5, 20}}, {{0, 1, 2}}));
  Prepare(mesh.get());
  Frame frame;
  mesh->TransformWorldToCamera(MakeViewMatrix({}, {}), &frame.view);
  ASSERT_EQ(frame.view.shapeCount, 1);
  const GEOMETRYDATA* g = mesh->GetGeometryData();
  EXPECT_EQ(g->screenPoints[0].z, 0.1f);
  EXPECT_FLOAT_EQ(g->screenPoints[0].x, 5160.0f); // 100 x 10 x 5 + 160
  EXPECT_FLOAT_EQ(g->screenPoints[0].y, 100.0f);
  EXPECT_FLOAT_EQ(g->polys[0].depthMin, 0.1f);
}

TEST(Pipeline, EdgeOnTrianglesAreCulled) {
  // The plane x = 0 holds the eye: d = 0 for both windings.
  for (bool reversed : {false, true}) {
    std::unique_ptr<G3DPOLYHEDRON> mesh(reversed
                                            ? MakeMesh({{0, 0, 10}, {0, 0, 20}, {0, 5, 10}}, {{0, 1, 2}})
                                            : MakeMesh({{0, 0, 10}, {0, 5, 10}, {0, 0, 20}}, {{0, 1, 2}}));
    Prepare(mesh.get());
    Frame frame;
    mesh->TransformWorldToCamera(MakeViewMatrix({}, {}), &frame.view);
    EXPECT_EQ(mesh->IsObjectVisible(), 1);
    EXPECT_EQ(frame.view.shapeCount, 0);
    EXPECT_EQ(mesh->GetGeometryData()->polys[0].visible, 0);
  }
}

TEST(Pipeline, OnlyTheBoundingSphereDecidesWhetherAMeshTakesPart) {
  // Scaled by 100, a 2 x 2 square's corners reach x = -300 (screen x 10),
  // but the sphere keeps the model's radius and its projection lies left of
  // the screen: nothing registers, nothing is projected.
  std::unique_ptr<G3DPOLYHEDRON> mesh(MakeMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}, {{0, 1, 2}}));
  mesh->SetScaleFactor(100.0f);
  mesh->SetPosition(-400, 0, 200);
  Prepare(mesh.get());
  Frame frame;
  mesh->TransformWorldToCamera(MakeViewMatrix({}, {}), &frame.view);
  EXPECT_EQ(mesh->IsObjectVisible(), 0);
  EXPECT_EQ(frame.view.shapeCount, 0);
  EXPECT_EQ(mesh->GetGeometryData()->screenPoints[2].x, 0.0f);

  // The same mesh a little further right passes and registers.
  mesh->Move(100, 0, 0);
  mesh->TransformWorldToCamera(MakeViewMatrix({}, {}), &frame.view);
  EXPECT_EQ(frame.view.shapeCount, 1);
  EXPECT_FLOAT_EQ(mesh->GetGeometryData()->screenPoints[2].x, 60.0f); // x -200 at z 200
}

TEST(Pipeline, AMeshWithoutADetailLevelRegistersNothingButItsChildrenDo) {
  G3DPOLYHEDRON* parent = MakeMesh({{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}}, {{0, 1, 2}});
  G3DPOLYHEDRON* child = MakeMesh({{-1, -1, 12}, {1, -1, 12}, {1, 1, 12}}, {{0, 1, 2}});
  parent->GetChildren()->AddObject(child);
  std::unique_ptr<G3DPOLYHEDRON> owner(parent);
  Prepare(parent);
  parent->curDetail = G3D_DETAIL_NONE;
  Frame frame;
  parent->TransformWorldToCamera(MakeViewMatrix({}, {}), &frame.view);
  ASSERT_EQ(frame.view.shapeCount, 1);
  EXPECT_EQ(frame.table[0], &child->GetGeometryData()->polys[0]);
  EXPECT_EQ(parent->GetGeometryData()->pointVisible[0], 0);
}

// On one thread a mesh's test, projection and registration run as one pass
// over its triangles (four tested at a time); on several, as three passes
// shared among the threads. Both leave the same marks, light levels, depth
// ranges, screen points and table, bit for bit, for a cloud of randomly
// turned triangles (front and back faces, some nearly edge-on), Gouraud and
// flat, with depth cueing and haze, and the same sort keys; and, for a frame
// drawn in bands, the same rows of each face (a box and a near plane that
// leave many faces outside or through them).
TEST(Pipeline, TheOnePassOfOneThreadLeavesWhatThePassesOfSeveralDo) {
  constexpr int POINTS = 6000, TRIANGLES = 20001; // several ranges of triangles, one of points
  std::mt19937 random(5);
  std::unique_ptr<G3DPOLYHEDRON> mesh = RandomCloud(POINTS, TRIANGLES, random, 100, 80, 60);
  GEOMETRYDATA* g = mesh->GetGeometryData();
  for (int t = 0; t < TRIANGLES; ++t) {
    const int a = static_cast<int>(random() % POINTS);
    for (int k = 0; k < 3; ++k)
      g->polys[t].point[k] = k == 0 ? a : (a + 1 + static_cast<int>(random() % 40)) % POINTS;
  }
  std::unique_ptr<G3DLIGHT> light(MakeLight(-300, 200, 0));
  light->intensityScale = 30.0f * LEVEL;
  mesh->SetLightSource(light.get());
  mesh->SetPosition(10, -5, 260);
  mesh->Rotate(20.0f, 35.0f, 10.0f);
  Prepare(mesh.get());
  // A few points off every scale once the mesh is prepared (its sphere
  // stays finite), so that some registered faces have corners whose depths
  // are not numbers, infinite or huge.
  const float inf = std::numeric_limits<float>::infinity();
  const float odd[][3] = {
      {std::nanf(""), 0, 0}, {0, 0, inf}, {0, 0, -inf}, {1e30f, -1e30f, 1e30f}, {0, std::nanf(""), 5}};
  for (int i = 0; i < 60; ++i)
    for (int c = 0; c < 3; ++c)
      (&g->localPoints[i * 97].x)[c] = odd[i % 5][c];
  FLPMATRIX view = MakeViewMatrix({3, 2, -1}, {0.05f, -0.02f, 0.01f});

  struct RESULT {
    int count = 0;
    bool keysMade = false;
    uint32_t keyLow = 0, keyHigh = 0;
    std::vector<G3DSHAPE*> table;
    std::vector<uint64_t> keys;
    std::vector<uint32_t> far;
    std::vector<uint32_t> rows;
    std::vector<uint8_t> polys;  // visible, intensity, depths of every triangle
    std::vector<uint8_t> points; // the screen records of the visible points
  };
  const float rowBox[4] = {150, 95, 170, 105};
  constexpr float NEAR_ROWS = 250.0f;
  auto frame = [&](int shade, FRAMEPOOL* pool, bool withRows) {
    RESULT r;
    r.table.assign(TRIANGLES, nullptr);
    r.keys.assign(TRIANGLES, 0);
    r.far.assign(TRIANGLES, 0);
    r.rows.assign(TRIANGLES, 0);
    G3DVIEW v = MakeView(r.table.data(), TRIANGLES);
    if (withRows) {
      v.shapeRows = r.rows.data();
      v.rowsCapacity = TRIANGLES;
      std::memcpy(v.rowBox, rowBox, sizeof rowBox);
      v.nearClipZ = NEAR_ROWS;
    }
    v.eyePosition = FLPVECTOR{3, 2, -1, 1};
    v.shadeFlags = shade;
    v.depthCue = 1;
    v.depthScale = 240.0f;
    v.haze = 1;
    v.hazeLevels = 16;
    v.hazeScale = 200.0f;
    v.sortKeys = r.keys.data();
    v.sortFar = r.far.data();
    v.keyRoom = TRIANGLES;
    // Both runs start from the same records (depth cueing scales a flat
    // frame's kept levels again each frame).
    std::memset(static_cast<void*>(g->screenPoints), 0, sizeof(G3DSCREENPOINT) * POINTS);
    for (int t = 0; t < TRIANGLES; ++t)
      g->polys[t].intensity = 0.0f;
    FRAMEPOOL::SetShared(pool);
    mesh->TransformWorldToCamera(view, &v);
    FRAMEPOOL::SetShared(nullptr);
    r.count = v.shapeCount;
    r.keysMade = v.keysMade;
    r.keyLow = v.keyLow;
    r.keyHigh = v.keyHigh;
    for (int t = 0; t < TRIANGLES; ++t) {
      const G3DPOLY& poly = g->polys[t];
      for (const void* f :
           {static_cast<const void*>(&poly.visible), static_cast<const void*>(&poly.intensity),
            static_cast<const void*>(&poly.depthMin), static_cast<const void*>(&poly.depthMax)})
        r.polys.insert(r.polys.end(), static_cast<const uint8_t*>(f), static_cast<const uint8_t*>(f) + 4);
    }
    for (int i = 0; i < POINTS; ++i)
      if (g->pointVisible[i]) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g->screenPoints[i]);
        r.points.insert(r.points.end(), bytes, bytes + sizeof(G3DSCREENPOINT));
      }
    return r;
  };
  FRAMEPOOL pool(3);
  // Enough triangles for the shared passes (the transform's grain is 4096
  // triangles, and fewer than four grains stay on the caller's one pass).
  FRAMEPOOL::SetShared(&pool);
  ASSERT_GT(FRAMEPOOL::Ranges(TRIANGLES, 4096), 1);
  FRAMEPOOL::SetShared(nullptr);
  for (int run = 0; run < 4; ++run) {
    const int shade = run % 2 == 0 ? 2 : 1;
    const bool withRows = run >= 2;
    SCOPED_TRACE(shade);
    SCOPED_TRACE(withRows);
    const RESULT one = frame(shade, nullptr, withRows);
    if (shade == 2) {
      // The mesh's own records as the first frame left them, seen again.
      const RESULT again = frame(shade, nullptr, withRows);
      EXPECT_EQ(again.table, one.table);
      EXPECT_TRUE(again.points == one.points);
    }
    const RESULT several = frame(shade, &pool, withRows);
    EXPECT_EQ(several.rows, one.rows);
    if (withRows) {
      int outside = 0, all = 0;
      for (int i = 0; i < one.count; ++i) {
        const G3DPOLY* poly = static_cast<const G3DPOLY*>(one.table[i]);
        ASSERT_EQ(one.rows[i], SHAPEROWS::Of(g->screenPoints, POINTS, poly->point, NEAR_ROWS, rowBox)) << i;
        all += one.rows[i] == SHAPEROWS::ALL ? 1 : 0;
        outside += SHAPEROWS::Top(one.rows[i]) < 95 ? 1 : 0;
      }
      EXPECT_GT(all, 100);
      EXPECT_GT(outside - all, 100);
    }
    ASSERT_GT(one.count, TRIANGLES / 4);
    ASSERT_LT(one.count, TRIANGLES * 3 / 4);
    EXPECT_EQ(several.count, one.count);
    EXPECT_EQ(several.table, one.table);
    EXPECT_TRUE(several.polys == one.polys);
    EXPECT_TRUE(several.points == one.points);
    EXPECT_GT(one.points.size(), 1000 * sizeof(G3DSCREENPOINT));
    // Both made the sort's keys as they registered.
    ASSERT_TRUE(one.keysMade);
    ASSERT_TRUE(several.keysMade);
    EXPECT_EQ(std::vector<uint64_t>(several.keys.begin(), several.keys.begin() + one.count),
              std::vector<uint64_t>(one.keys.begin(), one.keys.begin() + one.count));
    EXPECT_EQ(std::vector<uint32_t>(several.far.begin(), several.far.begin() + one.count),
              std::vector<uint32_t>(one.far.begin(), one.far.begin() + one.count));
    EXPECT_EQ(several.keyLow, one.keyLow);
    EXPECT_EQ(several.keyHigh, one.keyHigh);
    for (int i = 0; i < one.count; ++i) {
      ASSERT_EQ(one.keys[i], static_cast<uint64_t>(FarthestFirst(one.table[i]->depthMin)) << 32 |
                                 static_cast<uint32_t>(i));
      ASSERT_EQ(one.far[i], FarthestFirst(one.table[i]->depthMax));
    }
  }
}

// Triangles whose planes pass through the eye: each face decision rests on
// the rounding of the test's arithmetic, which the one pass of one thread
// and the passes of several must do alike.
TEST(Pipeline, EdgeOnTrianglesAreDecidedAlikeByOneThreadAndSeveral) {
  constexpr int TRIANGLES = 18000;
  std::mt19937 random(9);
  auto pick = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  std::unique_ptr<G3DPOLYHEDRON> mesh(new G3DPOLYHEDRON);
  mesh->CreateGeometryData(3 * TRIANGLES, TRIANGLES);
  GEOMETRYDATA* g = mesh->GetGeometryData();
  for (int t = 0; t < TRIANGLES; ++t) {
    const float a[3] = {pick(-1, 1), pick(-1, 1), 1.0f}, b[3] = {pick(-1, 1), pick(-1, 1), 1.0f};
    for (int k = 0; k < 3; ++k) {
      const float u = pick(50, 150), w = pick(50, 150);
      g->localPoints[3 * t + k].x = u * a[0] + w * b[0];
      g->localPoints[3 * t + k].y = u * a[1] + w * b[1];
      g->localPoints[3 * t + k].z = u * a[2] + w * b[2];
      g->polys[t].point[k] = 3 * t + k;
    }
  }
  Prepare(mesh.get());
  FLPMATRIX view = MakeViewMatrix({}, {});
  auto frame = [&](FRAMEPOOL* pool) {
    std::vector<G3DSHAPE*> table(TRIANGLES, nullptr);
    G3DVIEW v = MakeView(table.data(), TRIANGLES);
    FRAMEPOOL::SetShared(pool);
    mesh->TransformWorldToCamera(view, &v);
    FRAMEPOOL::SetShared(nullptr);
    table.resize(static_cast<size_t>(v.shapeCount));
    return table;
  };
  FRAMEPOOL pool(4);
  FRAMEPOOL::SetShared(&pool);
  ASSERT_GT(FRAMEPOOL::Ranges(TRIANGLES, 4096), 1); // the shared passes, as above
  FRAMEPOOL::SetShared(nullptr);
  const std::vector<G3DSHAPE*> one = frame(nullptr);
  EXPECT_GT(one.size(), TRIANGLES / 10u);
  EXPECT_LT(one.size(), TRIANGLES * 9u / 10u);
  EXPECT_EQ(frame(&pool), one);
}

// A triangle's mark is rewritten only when its facing changes, so from frame
// to frame, as the eye moves round the mesh, every record's mark must follow
// its face: set for the registered ones and cleared for the rest, by the one
// pass (four at a time and the rest one by one) and by the shared passes.
TEST(Pipeline, MarksFollowEveryTriangleAsTheEyeMoves) {
  constexpr int POINTS = 5000, TRIANGLES = 20003;
  std::mt19937 random(11);
  std::unique_ptr<G3DPOLYHEDRON> mesh = RandomCloud(POINTS, TRIANGLES, random, 100, 100, 100);
  GEOMETRYDATA* g = mesh->GetGeometryData();
  for (int t = 0; t < TRIANGLES; ++t)
    for (int k = 0; k < 3; ++k)
      g->polys[t].point[k] = static_cast<int>(random() % POINTS);
  mesh->SetPosition(0, 0, 300);
  Prepare(mesh.get());
  const FLPMATRIX view = MakeViewMatrix({}, {});
  FRAMEPOOL pool(3);
  FRAMEPOOL::SetShared(&pool);
  ASSERT_GT(FRAMEPOOL::Ranges(TRIANGLES, 4096), 1);
  FRAMEPOOL::SetShared(nullptr);
  std::vector<G3DSHAPE*> table(TRIANGLES, nullptr);
  for (FRAMEPOOL* threads : {static_cast<FRAMEPOOL*>(nullptr), &pool}) {
    SCOPED_TRACE(threads != nullptr ? "shared passes" : "one pass");
    std::vector<int> before(TRIANGLES, -1);
    for (const FLPVECTOR eye : {FLPVECTOR{0, 0, -500, 1}, FLPVECTOR{0, 0, 1100, 1},
                                FLPVECTOR{900, 50, 300, 1}, FLPVECTOR{0, 0, -500, 1}}) {
      G3DVIEW v = MakeView(table.data(), TRIANGLES);
      v.eyePosition = eye;
      FRAMEPOOL::SetShared(threads);
      mesh->TransformWorldToCamera(view, &v);
      FRAMEPOOL::SetShared(nullptr);
      std::vector<int> front(TRIANGLES, 0);
      for (int i = 0; i < v.shapeCount; ++i)
        front[static_cast<size_t>(static_cast<G3DPOLY*>(table[i]) - g->polys)] = 1;
      int turned = 0;
      for (int t = 0; t < TRIANGLES; ++t) {
        ASSERT_EQ(g->polys[t].visible, front[t]) << t;
        ASSERT_EQ(g->polyFacing[t], front[t]) << t;
        turned += before[t] >= 0 && before[t] != front[t] ? 1 : 0;
      }
      if (before[0] >= 0) {
        EXPECT_GT(turned, TRIANGLES / 5);
      }
      before = front;
    }
  }
}
