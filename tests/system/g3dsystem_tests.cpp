// G3DSYSTEM: the painter's order, drawing a small cube scene, the cases where
// nothing may be drawn, the lookups, the camera's next position and the
// forwarding of the benchmark paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/image.h"
#include "raster/g3ddraw.h"
#include "scene/g3dcamera.h"
#include "scene/g3dlight.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dmateriallib.h"
#include "scene/g3dmath.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dshape.h"
#include "scene/g3dsystem.h"
#include "scene/g3dworld.h"
#include "scene/sortkey.h"
#include "tests/scene/scenefixtures.h"

namespace {

G3DSHAPE Shape(float depthMin, float depthMax) {
  G3DSHAPE s;
  s.depthMin = depthMin;
  s.depthMax = depthMax;
  return s;
}

TEST(PainterSort, CompareShapeOrdersFarthestFirst) {
  const struct {
    float aMin, aMax, bMin, bMax;
    int expected; // negative: a is drawn first
  } cases[] = {
      {30, 40, 10, 20, -1},                       // a wholly behind b
      {10, 20, 30, 40, 1},                        // a wholly in front
      {20, 30, 10, 40, -1},                       // overlapping: the larger nearest point first
      {10, 40, 20, 30, 1},  {10, 30, 10, 20, -1}, // same nearest point: the larger farthest first
      {10, 20, 10, 30, 1},  {10, 20, 10, 20, 0},  {20, 20, 20, 20, 0}, // touching degenerate ranges
      {10, 20, 20, 30, 1},                                             // touching ranges are not disjoint
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.aMin << "," << c.aMax << "] vs [" << c.bMin << "," << c.bMax
                                    << "]");
    G3DSHAPE a = Shape(c.aMin, c.aMax), b = Shape(c.bMin, c.bMax);
    G3DSHAPE* pa = &a;
    G3DSHAPE* pb = &b;
    EXPECT_EQ(G3DSYSTEM::CompareShape(&pa, &pb), c.expected);
    EXPECT_EQ(G3DSYSTEM::CompareShape(&pb, &pa), -c.expected);
  }
}

TEST(PainterSort, SortsOnlyTheRegisteredShapes) {
  std::vector<G3DSHAPE> shapes = {Shape(10, 20), Shape(30, 40), Shape(10, 40), Shape(20, 30), Shape(5, 6)};
  G3DSYSTEM system;
  system.AllocateShapeTable(5);
  for (int i = 0; i < 5; ++i)
    system.shapeTable[i] = &shapes[i];
  system.numShapes = 4; // the last entry is not part of this frame
  system.PainterSort();
  EXPECT_EQ(system.shapeTable[0], &shapes[1]);
  EXPECT_EQ(system.shapeTable[1], &shapes[3]);
  EXPECT_EQ(system.shapeTable[2], &shapes[2]);
  EXPECT_EQ(system.shapeTable[3], &shapes[0]);
  EXPECT_EQ(system.shapeTable[4], &shapes[4]);
}

// Tables large enough that a sort with a work buffer would need one: the
// order is the painter's order throughout, and depths that are not numbers
// disturb the order but never lose or duplicate an entry.
TEST(PainterSort, LargeTablesAndDepthsThatAreNotNumbers) {
  const struct {
    const char* what;
    int count;
    bool withNaN;
  } cases[] = {
      {"300 shapes", 300, false}, {"2 shapes", 2, false}, {"1000 shapes, some not numbers", 1000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<G3DSHAPE> shapes;
    for (int i = 0; i < c.count; ++i) {
      const float near = static_cast<float>((i * 7919) % 97);
      const float far = near + static_cast<float>((i * 31) % 13);
      shapes.push_back(c.withNaN && i % 17 == 0 ? Shape(std::nanf(""), far) : Shape(near, far));
    }
    G3DSYSTEM system;
    system.AllocateShapeTable(c.count);
    for (int i = 0; i < c.count; ++i)
      system.shapeTable[i] = &shapes[static_cast<size_t>(i)];
    system.numShapes = c.count;
    system.PainterSort();
    std::vector<G3DSHAPE*> sorted(system.shapeTable, system.shapeTable + c.count);
    std::vector<G3DSHAPE*> all;
    for (G3DSHAPE& shape : shapes)
      all.push_back(&shape);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, all); // the same entries, each once
    if (c.withNaN)
      continue;
    for (int i = 0; i + 1 < c.count; ++i)
      EXPECT_LE(G3DSYSTEM::CompareShape(&system.shapeTable[i], &system.shapeTable[i + 1]), 0) << i;
  }
}

// Shapes with the same depths keep the order they were registered in, the
// two zeros being one depth; the rest is the painter's order. Checked against
// a stable sort by the comparison on tables with many equal keys, large
// enough for every digit of the key sort and for long runs of one depth; the
// large tables also sorted on several threads, whose ranges of the table
// then end inside runs of equal keys.
TEST(PainterSort, EqualDepthsKeepTheirRegistrationOrder) {
  const struct {
    const char* what;
    int count;
    int depths; // distinct nearest depths
    int threads;
  } cases[] = {{"few shapes", 7, 3, 1},
               {"one depth", 40, 1, 1},
               {"many runs", 5000, 300, 1},
               {"wide keys", 3000, 3000, 1},
               {"many runs, 4 threads", 50000, 300, 4},
               {"long runs, 3 threads", 40000, 7, 3},
               {"one depth, 5 threads", 30000, 1, 5},
               {"wide keys, 8 threads", 70000, 70000, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<G3DSHAPE> shapes;
    uint32_t state = 99;
    for (int i = 0; i < c.count; ++i) {
      state = state * 1103515245u + 12345u;
      const int k = static_cast<int>((state >> 8) % static_cast<uint32_t>(c.depths));
      // Negative, zero (of both signs), fractional and large depths.
      float near = k == 0 ? (i % 2 == 0 ? 0.0f : -0.0f) : static_cast<float>(k - c.depths / 3) * 0.75f;
      if (k == 1)
        near = 1.0e30f;
      const float far = near + static_cast<float>((state >> 20) % 3);
      shapes.push_back(Shape(near, far));
    }
    G3DSYSTEM system;
    system.SetThreads(c.threads);
    system.AllocateShapeTable(c.count);
    for (int i = 0; i < c.count; ++i)
      system.shapeTable[i] = &shapes[static_cast<size_t>(i)];
    system.numShapes = c.count;
    std::vector<G3DSHAPE*> expected(system.shapeTable, system.shapeTable + c.count);
    std::stable_sort(expected.begin(), expected.end(),
                     [](G3DSHAPE* a, G3DSHAPE* b) { return G3DSYSTEM::CompareShape(&a, &b) < 0; });
    system.PainterSort();
    EXPECT_EQ(std::vector<G3DSHAPE*>(system.shapeTable, system.shapeTable + c.count), expected);
  }
}

// Depths that are not numbers go first, in registration order, so a frame
// with them is drawn the same way every time.
// Most depths crowded into a narrow range and a few far outliers: the
// crowded shapes share a few buckets whose keys still differ in 9 to 24 low
// bits, which are sorted in digits of every width from 5 to 8 bits.
// The sort's key of a depth: farthest first as unsigned numbers, the two
// zeros one key, a depth that is not a number before every other.
TEST(PainterSort, DepthKeysOrderFarthestFirst) {
  const float inf = std::numeric_limits<float>::infinity();
  const float denormal = std::numeric_limits<float>::denorm_min();
  const float farthestFirst[] = {inf, 3.0e38f, 2.5f, 1.0f, denormal, 0.0f, -denormal, -1.0f, -7.5f, -inf};
  EXPECT_EQ(FarthestFirst(std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(FarthestFirst(-std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_LT(0u, FarthestFirst(inf));
  for (size_t i = 1; i < std::size(farthestFirst); ++i)
    EXPECT_LT(FarthestFirst(farthestFirst[i - 1]), FarthestFirst(farthestFirst[i])) << farthestFirst[i];
  EXPECT_EQ(FarthestFirst(-0.0f), FarthestFirst(0.0f));
#if CORV_SORTKEY_LANES
  // Four at a time, the same keys, NaNs of either sign and both zeros too.
  std::vector<float> depths(std::begin(farthestFirst), std::end(farthestFirst));
  for (float d : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), -0.0f,
                  0.0f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::min()})
    depths.push_back(d);
  while (depths.size() % 4 != 0)
    depths.push_back(12.25f);
  for (size_t i = 0; i < depths.size(); i += 4) {
    alignas(16) uint32_t keys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(keys), FarthestFirstLanes(_mm_loadu_ps(&depths[i])));
    for (size_t k = 0; k < 4; ++k)
      EXPECT_EQ(keys[k], FarthestFirst(depths[i + k])) << depths[i + k];
  }
#endif
}

TEST(PainterSort, CrowdedDepthsAmongFarOutliers) {
  for (const float outlier : {1.6f, 3.0f, 40.0f, 900.0f, 5.0e4f, 3.0e6f, 1.0e9f}) {
    SCOPED_TRACE(outlier);
    std::vector<G3DSHAPE> shapes;
    uint32_t state = 7;
    for (int i = 0; i < 4000; ++i) {
      state = state * 1103515245u + 12345u;
      // Steps of 1/4096 between 1 and 1.5, a few equal: runs to order too.
      float near = 1.0f + static_cast<float>((state >> 10) % 2048) / 4096.0f;
      if (i % 500 == 0)
        near = i % 1000 == 0 ? outlier : 0.5f;
      shapes.push_back(Shape(near, near + static_cast<float>((state >> 24) % 4)));
    }
    G3DSYSTEM system;
    system.AllocateShapeTable(static_cast<int>(shapes.size()));
    for (size_t i = 0; i < shapes.size(); ++i)
      system.shapeTable[i] = &shapes[i];
    system.numShapes = static_cast<int>(shapes.size());
    std::vector<G3DSHAPE*> expected(system.shapeTable, system.shapeTable + system.numShapes);
    std::stable_sort(expected.begin(), expected.end(),
                     [](G3DSHAPE* a, G3DSHAPE* b) { return G3DSYSTEM::CompareShape(&a, &b) < 0; });
    system.PainterSort();
    EXPECT_EQ(std::vector<G3DSHAPE*>(system.shapeTable, system.shapeTable + system.numShapes), expected);
  }
}

TEST(PainterSort, DepthsThatAreNotNumbersGoFirstInOrder) {
  std::vector<G3DSHAPE> shapes = {Shape(5, 6), Shape(std::nanf(""), 3), Shape(9, 9), Shape(std::nanf(""), 1),
                                  Shape(1, 2)};
  G3DSYSTEM system;
  system.AllocateShapeTable(5);
  for (int i = 0; i < 5; ++i)
    system.shapeTable[i] = &shapes[static_cast<size_t>(i)];
  system.numShapes = 5;
  system.PainterSort();
  const std::vector<G3DSHAPE*> expected = {&shapes[1], &shapes[3], &shapes[2], &shapes[0], &shapes[4]};
  EXPECT_EQ(std::vector<G3DSHAPE*>(system.shapeTable, system.shapeTable + 5), expected);
}

// A cube of side 20 at z = 60 before a camera at the origin, lit from the
// camera, in one material, drawn into a 320 x 200 picture cleared to 1.
struct CubeScene {
  IMAGE screen{IMAGE_TOP_DOWN};
  COLORTABLE shade;
  G3DCAMERA camera;
  G3DSYSTEM system;
  G3DPOLYHEDRON* cube = nullptr;

  explicit CubeScene(bool withWorld = true) {
    screen.Create(IMAGE_FORMAT_8BIT, 320, 200);
    screen.Clear(1);
    shade.Create(16, 256);
    for (int level = 0; level < 16; ++level)
      for (int c = 0; c < 256; ++c)
        shade.GetTable()[level * 256 + c] = static_cast<uint8_t>(16 * level + c % 16);
    system.SetDestination(&screen);
    system.SetViewDistance(100.0f);
    system.SetScreenCenter(160, 100);
    system.SetNearClipZ(1.0f);
    auto* library = new G3DMATERIALLIB;
    library->CreateMaterials(2);
    library->GetMaterial(0)->SetColor(9);
    library->GetMaterial(0)->SetName("first");
    library->GetMaterial(1)->SetID(7);
    system.SetMaterialLib(library);
    if (!withWorld)
      return;
    auto* world = new G3DWORLD;
    auto* light = new G3DLIGHT;
    light->SetShadeTable(&shade);
    world->AddObject(light);
    cube = scenefixtures::MakeCube();
    cube->SetPosition(0.0f, 0.0f, 60.0f);
    cube->SetID(1);
    cube->SetLightSource(light);
    cube->SetMaterial(library->GetMaterial(0));
    world->AddObject(cube);
    system.SetWorld(world, 1);
  }

  std::vector<uint8_t> Pixels() const {
    return std::vector<uint8_t>(screen.GetBuffer(), screen.GetBuffer() + 320 * 200);
  }
  int Count(uint8_t value) const {
    std::vector<uint8_t> p = Pixels();
    return static_cast<int>(std::count(p.begin(), p.end(), value));
  }
};

TEST(ShowView, DrawsTheFrontFacesOfTheWorld) {
  CubeScene scene;
  ASSERT_EQ(scene.system.Init(), 1);
  scene.system.ShowView(&scene.camera);
  // Seen straight on, only the near face (two triangles) faces the camera.
  EXPECT_EQ(scene.system.numShapes, 2);
  // The near face spans 20 * 100 / 50 = 40 pixels each way around the centre.
  EXPECT_NE(scene.screen.SetOffset(160, 100)[0], 1);
  EXPECT_EQ(scene.screen.SetOffset(100, 100)[0], 1);
  EXPECT_GT(scene.Count(1), 320 * 200 - 45 * 45);
  EXPECT_LT(scene.Count(1), 320 * 200 - 35 * 35);

  // Turned, three faces: the sort puts them in the table farthest first.
  scene.cube->Rotate(30.0f, 40.0f, 0.0f);
  scene.system.ShowView(&scene.camera);
  ASSERT_EQ(scene.system.numShapes, 6);
  for (int i = 1; i < scene.system.numShapes; ++i) {
    G3DSHAPE* a = scene.system.shapeTable[i - 1];
    G3DSHAPE* b = scene.system.shapeTable[i];
    EXPECT_LE(G3DSYSTEM::CompareShape(&a, &b), 0) << i;
  }
}

// The table is sized for the world Init saw; meshes added later register only
// what still fits, and the frame draws those.
TEST(ShowView, MeshesAddedAfterInitFillTheShapeTableAndNoMore) {
  CubeScene scene;
  ASSERT_EQ(scene.system.Init(), 1);
  ASSERT_EQ(scene.system.shapeCapacity, 24); // twice the cube's 12 triangles
  for (int i = 0; i < 6; ++i) {
    G3DPOLYHEDRON* cube = scenefixtures::MakeCube();
    cube->SetPosition(-50.0f + 20.0f * i, 0.0f, 120.0f);
    cube->Rotate(30.0f, 40.0f, 0.0f);
    cube->SetLightSource(scene.cube->GetLightSource());
    cube->SetMaterial(scene.system.FindMaterialByIndex(0));
    scene.system.world->AddObject(cube);
  }
  scene.cube->Rotate(30.0f, 40.0f, 0.0f);
  scene.system.ShowView(&scene.camera); // 7 cubes of 6 front faces each
  EXPECT_EQ(scene.system.numShapes, 24);
  for (int i = 0; i < scene.system.numShapes; ++i)
    EXPECT_NE(scene.system.shapeTable[i], nullptr) << i;
  EXPECT_LT(scene.Count(1), 320 * 200);
}

// On one thread registration makes the sort's keys as it goes: the table
// comes out in CompareShape's order of the shapes in registration order,
// ties in that order, over several meshes (cubes side by side at one depth
// share depths) whose keys lie below and above those of the first.
TEST(ShowView, KeysMadeAtRegistrationSortAsTheShapesCompare) {
  CubeScene scene;
  std::vector<G3DPOLYHEDRON*> meshes = {scene.cube};
  for (int i = 0; i < 8; ++i) {
    G3DPOLYHEDRON* cube = scenefixtures::MakeCube();
    // Cubes i and i + 4 at one depth, turned alike: their depths tie.
    cube->SetPosition(-60.0f + 30.0f * (i % 4), i < 4 ? -25.0f : 25.0f,
                      i % 4 == 0 ? 40.0f : 90.0f + 5.0f * (i % 4));
    cube->Rotate(17.0f + 11.0f * (i % 4), 23.0f + 7.0f * (i % 4), 5.0f * (i % 4));
    cube->SetLightSource(scene.cube->GetLightSource());
    cube->SetMaterial(scene.system.FindMaterialByIndex(0));
    scene.system.world->AddObject(cube);
    meshes.push_back(cube);
  }
  ASSERT_EQ(scene.system.Init(), 1);
  scene.system.SetThreads(1);
  scene.system.ShowView(&scene.camera);
  std::vector<G3DSHAPE*> registered;
  for (G3DPOLYHEDRON* mesh : meshes) {
    GEOMETRYDATA* g = mesh->GetGeometryData();
    for (int k = 0; k < g->numPolys; ++k)
      if (g->polys[k].visible)
        registered.push_back(&g->polys[k]);
  }
  ASSERT_EQ(scene.system.numShapes, static_cast<int>(registered.size()));
  ASSERT_GT(registered.size(), 20u);
  std::stable_sort(registered.begin(), registered.end(),
                   [](G3DSHAPE* a, G3DSHAPE* b) { return G3DSYSTEM::CompareShape(&a, &b) < 0; });
  int ties = 0;
  for (size_t i = 0; i < registered.size(); ++i) {
    EXPECT_EQ(scene.system.shapeTable[i], registered[i]) << i;
    ties += i > 0 && registered[i - 1]->depthMin == registered[i]->depthMin;
  }
  EXPECT_GT(ties, 4);
}

TEST(ShowView, LeavesTheDestinationAloneWithoutCameraWorldOrShapeTable) {
  {
    CubeScene scene;
    scene.system.Init();
    scene.system.ShowView(nullptr);
    EXPECT_EQ(scene.Count(1), 320 * 200);
  }
  {
    CubeScene scene(false);
    EXPECT_EQ(scene.system.Init(), 0);
    scene.system.ShowView(&scene.camera);
    EXPECT_EQ(scene.Count(1), 320 * 200);
  }
  {
    // A world whose shape table was never sized by Init.
    CubeScene scene;
    scene.system.ShowView(&scene.camera);
    EXPECT_EQ(scene.Count(1), 320 * 200);
  }
}

TEST(ShowView, HazeNeedsATable) {
  auto render = [](int haze, bool withTable) {
    CubeScene scene;
    // A table that turns every colour into 200 + level, so any haze shows.
    auto* table = new COLORTABLE;
    table->Create(8, 256);
    for (int level = 0; level < 8; ++level)
      std::memset(table->GetTable() + level * 256, 200 + level, 256);
    if (withTable)
      scene.system.SetHazing(haze, 10.0f, table);
    else {
      delete table;
      scene.system.SetHazing(haze, 10.0f, nullptr);
    }
    scene.system.Init();
    scene.system.ShowView(&scene.camera);
    return scene.Pixels();
  };
  const std::vector<uint8_t> plain = render(0, true);
  EXPECT_EQ(render(1, false), plain);
  EXPECT_NE(render(1, true), plain);
}

TEST(G3DSystemLookups, ForwardedWithNullWhereThereIsNothing) {
  CubeScene scene;
  EXPECT_EQ(scene.system.FindObjectByID(1), scene.cube);
  EXPECT_EQ(scene.system.FindObjectByID(5), nullptr);
  EXPECT_EQ(scene.system.FindMaterialByName("first"), scene.system.GetMaterialLib()->GetMaterial(0));
  EXPECT_EQ(scene.system.FindMaterialByID(7), scene.system.GetMaterialLib()->GetMaterial(1));
  EXPECT_EQ(scene.system.FindMaterialByIndex(-1), nullptr);
  EXPECT_EQ(scene.system.FindMaterialByIndex(0), scene.system.GetMaterialLib()->GetMaterial(0));
  EXPECT_EQ(scene.system.FindMaterialByIndex(1), scene.system.GetMaterialLib()->GetMaterial(1));
  EXPECT_EQ(scene.system.FindMaterialByIndex(2), nullptr);
  EXPECT_EQ(scene.system.CountNumShapes(), 12);

  G3DSYSTEM bare;
  EXPECT_EQ(bare.FindObjectByID(1), nullptr);
  EXPECT_EQ(bare.FindObjectByName("Light01"), nullptr);
  EXPECT_EQ(bare.FindMaterialByIndex(0), nullptr);
  EXPECT_EQ(bare.FindMaterialByName("first"), nullptr);
  EXPECT_EQ(bare.FindMaterialByID(0), nullptr);
  EXPECT_EQ(bare.CountNumShapes(), 0);
  G3DHIT hits[5];
  EXPECT_EQ(bare.CheckCollision(FLPVECTOR{}, FLPVECTOR{0, 0, 100, 0}, hits, 5, 1.6f, 10.0f), 0);
}

TEST(G3DSystemWorld, SetWorldDestroysTheOldOneOnlyWhenAsked) {
  G3DSYSTEM system;
  auto* first = new G3DWORLD;
  system.SetWorld(first, 1);
  auto* second = new G3DWORLD;
  system.SetWorld(second, 0); // the first stays: the caller still owns it
  EXPECT_EQ(system.world, second);
  delete first;
  system.SetWorld(new G3DWORLD, 1); // the second goes (the sanitizer build sees any leak)
  system.SetWorld(system.world, 1); // setting the same world again keeps it
  EXPECT_NE(system.world, nullptr);
}

TEST(ComputeNextPos, MovesAlongTheViewingDirection) {
  // Wherever the camera looks (turned about x and y), the next position lies
  // straight ahead of it, as the view matrix of the frame sees it.
  const struct { float ax, ay; } angles[] = {{0, 0}, {0, 90}, {0, -45}, {30, 0}, {-20, 135}, {45, 200}};
  G3DSYSTEM system;
  const FLPVECTOR p{100.0f, -50.0f, 25.0f, 0.0f};
  for (const auto& a : angles) {
    SCOPED_TRACE(testing::Message() << a.ax << ", " << a.ay);
    const FLPVECTOR angle{a.ax, a.ay, 0.0f, 0.0f};
    const FLPVECTOR q = system.ComputeNextPos(p, angle, FLPVECTOR{0.0f, 0.0f, 20.0f, 0.0f});
    const FLPVECTOR seen = TransformPoint(q, scenefixtures::MakeViewMatrix(p, angle));
    scenefixtures::ExpectNear(seen, 0.0f, 0.0f, 20.0f, 1e-3f);
  }
  // Unturned, the step is the direction itself.
  const FLPVECTOR q = system.ComputeNextPos(p, FLPVECTOR{}, FLPVECTOR{3.0f, 4.0f, -5.0f, 0.0f});
  scenefixtures::ExpectNear(q, 103.0f, -46.0f, 20.0f);
}

TEST(CheckCollision, AWallAheadBlocksTheStep) {
  CubeScene scene;
  scene.system.Init();
  G3DHIT hits[5];
  const FLPVECTOR from{0.0f, 0.0f, 0.0f, 0.0f};
  // The cube's near face is at z = 50; a step is tested when it starts or
  // ends inside the cube's bounding box, and looks 1.6 times as far.
  EXPECT_EQ(scene.system.CheckCollision(from, FLPVECTOR{0.0f, 0.0f, 20.0f, 0.0f}, hits, 5, 1.6f, 10.0f), 0);
  EXPECT_EQ(scene.system.CheckCollision(FLPVECTOR{0.0f, 0.0f, 25.0f, 0.0f},
                                        FLPVECTOR{0.0f, 0.0f, 45.0f, 0.0f}, hits, 5, 1.6f, 10.0f),
            2); // both triangles of the face
  EXPECT_EQ(hits[0].t, 1.25f);
  EXPECT_EQ(hits[1].t, 1.25f);
  // Away from the face, nothing.
  EXPECT_EQ(scene.system.CheckCollision(FLPVECTOR{0.0f, 0.0f, 45.0f, 0.0f},
                                        FLPVECTOR{0.0f, 0.0f, 25.0f, 0.0f}, hits, 5, 1.6f, 10.0f),
            0);
}

TEST(G3DSystemBenchmarkPaths, DrawLikeTheDrawContext) {
  // The benchmark's triangle through the system and straight through a draw
  // context of its own give the same pixels on both paths.
  COLORTABLE shade;
  shade.Create(64, 256);
  for (int i = 0; i < 64 * 256; ++i)
    shade.GetTable()[i] = static_cast<uint8_t>(i * 7);
  ANIMIMAGE texture;
  texture.Create(IMAGE_FORMAT_8BIT, 256, 256);
  FXPVERTEX v[3];
  v[0].x = 50 << 16, v[0].y = 50;
  v[1].x = 41 << 16, v[1].y = 54, v[1].shade = 32 << 16;
  v[2].x = 50 << 16, v[2].y = 54, v[2].shade = 63 << 16;
  for (int path = 0; path < 2; ++path) {
    SCOPED_TRACE(path);
    IMAGE viaSystem(IMAGE_TOP_DOWN), direct(IMAGE_TOP_DOWN);
    viaSystem.Create(IMAGE_FORMAT_8BIT, 320, 200);
    direct.Create(IMAGE_FORMAT_8BIT, 320, 200);
    viaSystem.Clear(0);
    direct.Clear(0);
    G3DSYSTEM system;
    system.SetDestination(&viaSystem);
    G3DDRAW draw;
    draw.SetDestination(&direct);
    if (path == 0) {
      system.TestDrawTriangle(&v[0], &v[1], &v[2], &texture, 63, 77, 0, 1, nullptr, &shade, nullptr);
      draw.TestDrawTriangle(&v[0], &v[1], &v[2], &texture, 63, 77, 0, 1, nullptr, &shade, nullptr);
    } else {
      system.TestDrawTriangle2(&v[0], &v[1], &v[2], &texture, 63, 77, 0, 1, nullptr, &shade, nullptr);
      draw.TestDrawTriangle2(&v[0], &v[1], &v[2], &texture, 63, 77, 0, 1, nullptr, &shade, nullptr);
    }
    EXPECT_EQ(std::memcmp(viaSystem.GetBuffer(), direct.GetBuffer(), 320 * 200), 0);
    EXPECT_NE(viaSystem.SetOffset(48, 53)[0], 0);
  }
}

} // namespace
