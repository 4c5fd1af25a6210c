// A frame drawn on several threads is the frame of one thread, byte for
// byte: random scenes of many small and some huge triangles (through the near
// plane, far past the screen's edges), textured, Gouraud and flat, blended,
// with haze, in a viewport smaller than the screen, at several thread counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/animimage.h"
#include "graphics/colortable.h"
#include "graphics/image.h"
#include "scene/g3dcamera.h"
#include "scene/g3dlight.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dmateriallib.h"
#include "scene/g3dpolyhedron.h"
#include "scene/g3dsystem.h"
#include "scene/g3dworld.h"
#include "tests/support/xorshift.h"

namespace {

struct RANDOM {
  XORSHIFT bits;
  uint32_t Next() { return bits.Next(); }
  float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 100000) / 100000.0f; }
};

// Texture coordinates anywhere in the texture, in 16.16, drawn in order.
void RandomTexturePlace(RANDOM& random, G3DPOLY& poly) {
  for (float* c : {&poly.texU0, &poly.texV0, &poly.texU1, &poly.texV1, &poly.texU2, &poly.texV2})
    *c = random.Range(0, 255) * 65536.0f;
}

struct SETTING {
  const char* what;
  uint32_t seed;
  int shade; // the system's shade and face caps
  int face;
  bool haze;
  bool blend;
  bool smallPort;
  // A first mesh of many small triangles in a few planes facing the camera,
  // which stay put: long runs of equal depths, over every thread's share of
  // the table, drawn over each other in registration order.
  bool dense = false;
};

// One scene: a screen, tables, a texture, two materials (one see-through),
// and a few meshes of random triangles, some of them huge.
struct SCENE {
  IMAGE screen{IMAGE_TOP_DOWN};
  COLORTABLE shade;
  std::unique_ptr<ANIMIMAGE> texture; // the materials only borrow it
  G3DCAMERA camera;
  G3DSYSTEM system;
  std::vector<G3DPOLYHEDRON*> meshes;

  explicit SCENE(const SETTING& s) {
    RANDOM random{s.seed};
    screen.Create(IMAGE_FORMAT_8BIT, 320, 200);
    shade.Create(32, 256);
    for (int i = 0; i < 32 * 256; ++i)
      shade.GetTable()[i] = static_cast<uint8_t>(random.Next());
    auto* blend = new COLORTABLE;
    blend->Create(4, 65536);
    for (int i = 0; i < 4 * 65536; ++i)
      blend->GetTable()[i] = static_cast<uint8_t>(random.Next());
    auto* haze = new COLORTABLE;
    haze->Create(16, 256);
    for (int i = 0; i < 16 * 256; ++i)
      haze->GetTable()[i] = static_cast<uint8_t>(random.Next());
    system.SetDestination(&screen);
    system.SetViewDistance(160.0f);
    system.SetScreenCenter(160, 100);
    system.SetNearClipZ(5.0f);
    system.SetShadeFlags(s.shade);
    system.SetFaceFlags(s.face);
    system.SetBlendTable(s.blend ? blend : nullptr);
    if (!s.blend)
      delete blend;
    system.SetHazing(s.haze ? 1 : 0, 120.0f, haze);
    if (s.smallPort)
      system.SetViewPort(13, 7, 301, 188);

    auto* library = new G3DMATERIALLIB;
    library->CreateMaterials(2);
    texture = std::make_unique<ANIMIMAGE>();
    texture->Create(IMAGE_FORMAT_8BIT, 256, 256);
    for (int i = 0; i < 256 * 256; ++i)
      texture->GetBuffer()[i] = static_cast<uint8_t>(random.Next());
    for (int m = 0; m < 2; ++m) {
      library->GetMaterial(m)->SetColor(40 + m * 100);
      library->GetMaterial(m)->SetTexture(texture.get());
    }
    library->GetMaterial(1)->SetFlags(G3D_MATERIAL_TRANSPARENT);
    library->GetMaterial(1)->SetBlendLevel(2);
    system.SetMaterialLib(library);

    auto* world = new G3DWORLD;
    auto* light = new G3DLIGHT;
    light->SetShadeTable(&shade);
    light->Move(-100.0f, 80.0f, -50.0f);
    world->AddObject(light);
    for (int k = 0; k < 3; ++k) {
      if (k == 0 && s.dense) {
        meshes.push_back(nullptr); // not turned
        world->AddObject(DenseMesh(random, light, library->GetMaterial(0)));
        continue;
      }
      const int triangles = k == 2 ? 6 : 400;
      auto* mesh = new G3DPOLYHEDRON;
      mesh->CreateGeometryData(3 * triangles, triangles);
      GEOMETRYDATA* g = mesh->GetGeometryData();
      for (int t = 0; t < triangles; ++t) {
        // The last mesh: huge triangles around the camera, through the near plane.
        const float spread = k == 2 ? 3000.0f : 60.0f;
        const float cx = random.Range(-150, 150), cy = random.Range(-100, 100), cz = random.Range(20, 400);
        for (int c = 0; c < 3; ++c) {
          FLPVECTOR& p = g->localPoints[3 * t + c];
          p.x = cx + random.Range(-spread, spread);
          p.y = cy + random.Range(-spread, spread);
          p.z = k == 2 ? random.Range(-50, 300) : cz + random.Range(-20, 20);
        }
        G3DPOLY& poly = g->polys[t];
        for (int c = 0; c < 3; ++c)
          poly.point[c] = 3 * t + c;
        RandomTexturePlace(random, poly);
      }
      mesh->SetLightSource(light);
      mesh->SetMaterial(library->GetMaterial(k == 1 ? 1 : 0));
      // Both windings, so that about half of every mesh faces the camera.
      mesh->SetFlipNormals(k == 1 ? 1 : 0);
      world->AddObject(mesh);
      meshes.push_back(mesh);
    }
    system.SetWorld(world, 1);
    system.Init();
  }

  static G3DPOLYHEDRON* DenseMesh(RANDOM& random, G3DLIGHT* light, G3DMATERIAL* material) {
    constexpr int TRIANGLES = 24000;
    auto* mesh = new G3DPOLYHEDRON;
    mesh->CreateGeometryData(3 * TRIANGLES, TRIANGLES);
    GEOMETRYDATA* g = mesh->GetGeometryData();
    for (int t = 0; t < TRIANGLES; ++t) {
      const float cx = random.Range(-170, 170), cy = random.Range(-110, 110);
      const float z = 100.0f + static_cast<float>(random.Next() % 5) * 40.0f;
      // Counter-clockwise on the screen, so that every one faces the camera.
      const float corners[3][2] = {{-3, -2}, {3, -2}, {0, 3}};
      for (int c = 0; c < 3; ++c) {
        FLPVECTOR& p = g->localPoints[3 * t + c];
        p.x = cx + corners[c][0] + random.Range(-1, 1);
        p.y = cy + corners[c][1] + random.Range(-1, 1);
        p.z = z;
      }
      G3DPOLY& poly = g->polys[t];
      for (int c = 0; c < 3; ++c)
        poly.point[c] = 3 * t + c;
      RandomTexturePlace(random, poly);
    }
    mesh->SetLightSource(light);
    mesh->SetMaterial(material);
    return mesh;
  }

  void Turn() {
    for (G3DPOLYHEDRON* m : meshes)
      if (m != nullptr)
        m->Rotate(3.0f, 2.0f, 1.0f);
  }
  // bandWork 0: these frames are small, drawn in all the bands all the same.
  std::vector<uint8_t> Frame(int threads, int bandWork = 0) {
    system.SetThreads(threads);
    system.bandWork = bandWork;
    screen.Clear(7);
    system.ShowView(&camera);
    return std::vector<uint8_t>(screen.GetBuffer(), screen.GetBuffer() + 320 * 200);
  }
};

} // namespace

TEST(FrameThreads, EveryThreadCountDrawsTheFrameOfOneThread) {
  const SETTING settings[] = {
      {"textured Gouraud", 11, 2, 2, false, false, false},
      {"textured Gouraud, blended, hazed", 12, 2, 2, true, true, false},
      {"flat solid, hazed, small viewport", 13, 1, 1, true, false, true},
      {"Gouraud solid, blended", 14, 2, 1, false, true, false},
      {"textured unlit, small viewport", 15, 0, 2, true, false, true},
      {"many equal depths, textured Gouraud, hazed", 16, 2, 2, true, false, false, true},
      {"many equal depths, flat, blended, small viewport", 17, 1, 2, false, true, true, true},
  };
  for (const SETTING& s : settings) {
    SCOPED_TRACE(s.what);
    SCENE one(s), many(s);
    for (int turn = 0; turn < 3; ++turn) {
      one.Turn();
      many.Turn();
      const std::vector<uint8_t> expected = one.Frame(1);
      ASSERT_GT(one.system.numShapes, s.dense ? 20000 : 100);
      for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(many.Frame(threads), expected);
        EXPECT_EQ(many.system.GetFrameBands(), 2 * threads);
      }
      // A quarter of the shapes as the least work of a band: fewer bands
      // than the threads have where the triangles are small (the rows of
      // large ones count too); at the usual least work, a frame of a few
      // hundred shapes is left to the caller.
      EXPECT_EQ(many.Frame(8, one.system.numShapes / 4), expected);
      EXPECT_GE(many.system.GetFrameBands(), 4);
      if (s.dense) {
        EXPECT_LT(many.system.GetFrameBands(), 16);
      }
      EXPECT_EQ(many.Frame(8, G3DSYSTEM::BAND_WORK), expected);
      EXPECT_EQ(many.system.GetFrameBands() == 0, !s.dense); // the dense ones are not small
    }
  }
}

// Wireframe frames are drawn by the calling thread alone, the same as ever.
TEST(FrameThreads, WireframeFramesAreTheFramesOfOneThread) {
  const SETTING s{"wireframe", 21, 2, 0, false, false, false};
  SCENE one(s), many(s);
  one.Turn();
  many.Turn();
  EXPECT_EQ(many.Frame(4), one.Frame(1));
}
