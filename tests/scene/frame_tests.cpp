// The per-frame mesh pipeline: world transform, culling, light levels, depth
// cueing, haze, projection and registration, down to a whole cube scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "graphics/colortable.h"
#include "scene/g3dcamera.h"
#include "scene/g3dlight.h"
#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dworld.h"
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
  EXPECT_EQ(g()->cameraPoints[6].z, 60.0f);
  // The far bottom-left corner belongs to no front face: neither lit nor
  // projected.
  EXPECT_EQ(g()->pointVisible[4], 0);
  EXPECT_EQ(g()->screenPoints[4].x, 0.0f);
  EXPECT_EQ(g()->cameraPoints[4].z, 0.0f);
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
  EXPECT_EQ(g->cameraPoints[0].z, 0.1f);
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
