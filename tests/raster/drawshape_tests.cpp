// DrawShape: triangles of a mesh with their colours, materials, tables and
// modes, clipped at the near plane and projected; and reviewed images of a
// textured, lit, hazed test mesh that catch any change in what is drawn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/grafix.h"
#include "raster/fixedpoint.h"
#include "scene/g3dlight.h"
#include "scene/g3dmaterial.h"
#include "scene/g3dpolyhedron.h"
#include "tests/raster/rasterfixture.h"
#include "tests/support/goldenimage.h"
#include "tests/support/testsupport.h"

using namespace rasterfixture;

namespace {

constexpr int W = 64, H = 48;
constexpr float VIEW = 40.0f; // view distance; screen centre (32, 24); near plane z = 10

struct Point {
  float x, y, z, shade, haze;
};

// A mesh whose per-frame arrays are filled by hand: camera-space points,
// their projections, Gouraud and haze levels.
struct Scene {
  Tables tables;
  IMAGE image;
  G3DDRAW draw;
  G3DLIGHT light;
  G3DMATERIAL material;
  G3DPOLYHEDRON mesh;

  Scene() {
    image.Create(1, W, H);
    image.Clear(BACKGROUND);
    draw.SetDestination(&image);
    draw.SetViewDistance(VIEW);
    draw.SetScreenCenter(32, 24);
    light.SetShadeTable(&tables.shade);
    mesh.SetLightSource(&light);
    material.SetColor(60);
    material.SetTexture(&tables.texture);
  }

  void Build(const std::vector<Point>& points, const std::vector<std::array<int, 3>>& tris) {
    mesh.CreateGeometryData(static_cast<int>(points.size()), static_cast<int>(tris.size()));
    GEOMETRYDATA* g = mesh.GetGeometryData();
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      g->cameraPoints[i] = G3DCAMERAPOINT{p.x, p.y};
      g->screenPoints[i].x = p.x * VIEW / p.z + 32.0f;
      g->screenPoints[i].y = -p.y * VIEW / p.z + 24.0f;
      g->screenPoints[i].shade = p.shade * 65536.0f;
      g->screenPoints[i].haze = p.haze * 65536.0f;
      g->screenPoints[i].z = p.z;
    }
    for (size_t k = 0; k < tris.size(); ++k) {
      G3DPOLY& t = g->polys[k];
      for (int j = 0; j < 3; ++j)
        t.point[j] = tris[k][j];
      t.color = 33;
      t.intensity = 3.5f * 65536.0f;
      const float s = 65536.0f;
      t.texU0 = 0, t.texV0 = 0, t.texU1 = 60 * s, t.texV1 = 0, t.texU2 = 30 * s, t.texV2 = 50 * s;
      t.material = nullptr;
    }
  }

  void DrawAll() {
    GEOMETRYDATA* g = mesh.GetGeometryData();
    for (int k = 0; k < g->numPolys; ++k)
      draw.DrawShape(&g->polys[k]);
  }

  void Modes(int shade, int face) {
    DETAILDATA* d = mesh.GetDetailData(mesh.GetCurDetail());
    d->shadeFlags = shade;
    d->faceFlags = face;
  }
};

} // namespace

TEST(DrawShape, OnlyPolyhedronShapesAreDrawn) {
  Scene s;
  s.Build({{-10, 5, 20, 2, 0}, {10, 5, 20, 2, 0}, {0, -5, 20, 2, 0}}, {{0, 1, 2}});
  G3DOBJECT plain;
  G3DPOLY other = s.mesh.GetGeometryData()->polys[0];
  other.object = &plain;
  s.draw.DrawShape(&other);
  EXPECT_EQ(Pixels(s.image), std::vector<uint8_t>(W * H, BACKGROUND));
  s.DrawAll();
  EXPECT_NE(Pixels(s.image), std::vector<uint8_t>(W * H, BACKGROUND));
}

TEST(DrawShape, FlatSolidTriangleIsOneColourFromTheShadeTable) {
  Scene s;
  s.Build({{-10, 5, 20, 2, 0}, {10, 5, 20, 6, 0}, {0, -5, 20, 1, 0}}, {{0, 1, 2}});
  s.Modes(1, 1);
  s.DrawAll();
  const uint8_t expected = ShadeEntry(3, 33); // level 3.5 of the shape's colour
  int count = 0;
  const std::vector<uint8_t> pixels = Pixels(s.image);
  for (uint8_t p : pixels) {
    ASSERT_TRUE(p == BACKGROUND || p == expected);
    count += p == expected;
  }
  EXPECT_GT(count, 100);
}

TEST(DrawShape, MaximumVisibleDistance) {
  Scene s;
  s.Build({{-10, 5, 20, 2, 0}, {10, 5, 30, 2, 0}, {0, -5, 25, 2, 0}}, {{0, 1, 2}});
  s.mesh.SetMaxVisibleDistance(19.0f);
  s.DrawAll();
  EXPECT_EQ(Pixels(s.image), std::vector<uint8_t>(W * H, BACKGROUND));
  // One corner nearer than the limit: the whole triangle is drawn.
  s.mesh.SetMaxVisibleDistance(21.0f);
  s.DrawAll();
  const std::vector<uint8_t> limited = Pixels(s.image);
  s.image.Clear(BACKGROUND);
  s.mesh.SetMaxVisibleDistance(1000.0f);
  s.DrawAll();
  EXPECT_EQ(Pixels(s.image), limited);
}

namespace {

// What the near-plane path should draw: the clipped polygon projected and
// filled as triangles (0, 1, 2) and (0, 2, 3).
std::vector<uint8_t> ClippedByHand(Scene& s, int shadeMode, int faceMode) {
  const GEOMETRYDATA* g = s.mesh.GetGeometryData();
  const G3DPOLY& t = g->polys[0];
  FLPVERTEX in[3];
  const float u[3] = {t.texU0, t.texU1, t.texU2}, v[3] = {t.texV0, t.texV1, t.texV2};
  int code = 0;
  for (int k = 0; k < 3; ++k) {
    const G3DCAMERAPOINT& c = g->cameraPoints[t.point[k]];
    in[k].x = c.x, in[k].y = c.y, in[k].z = g->screenPoints[t.point[k]].z;
    in[k].shade = g->screenPoints[t.point[k]].shade;
    in[k].u = u[k], in[k].v = v[k];
    if (in[k].z < 10.0f)
      code |= 1 << k;
  }
  FLPVERTEX out[4];
  const int n = s.draw.ZClip(&in[0], &in[1], &in[2], out, code, shadeMode, faceMode);
  FXPVERTEX f[4];
  for (int k = 0; k < n; ++k) {
    f[k].x = static_cast<int>(out[k].x * VIEW / out[k].z + 32.0f) * 65536;
    f[k].y = static_cast<int>(-out[k].y * VIEW / out[k].z + 24.0f);
    f[k].shade = static_cast<int>(out[k].shade);
    f[k].u = static_cast<int>(out[k].u);
    f[k].v = static_cast<int>(out[k].v);
  }
  IMAGE image;
  image.Create(1, W, H);
  image.Clear(BACKGROUND);
  G3DDRAW draw;
  draw.SetDestination(&image);
  IMAGE* tex = faceMode == 2 ? &s.tables.texture : nullptr;
  draw.TestDrawTriangle(&f[0], &f[1], &f[2], tex, 0, 60, shadeMode, faceMode, nullptr, &s.tables.shade,
                        nullptr);
  if (n == 4)
    draw.TestDrawTriangle(&f[0], &f[2], &f[3], tex, 0, 60, shadeMode, faceMode, nullptr, &s.tables.shade,
                          nullptr);
  return Pixels(image);
}

} // namespace

TEST(DrawShape, NearPlaneClippingDrawsTheClippedPolygon) {
  // One corner behind the plane: a quadrilateral, two triangles; two corners
  // behind: one smaller triangle.
  const std::vector<Point> one = {{-6, 6, 5, 0, 0}, {12, 4, 30, 6, 0}, {-4, -8, 20, 2, 0}};
  const std::vector<Point> two = {{-6, 6, 5, 0, 0}, {12, 4, 30, 6, 0}, {-4, -8, 8, 2, 0}};
  for (const auto* points : {&one, &two}) {
    Scene s;
    s.Build(*points, {{0, 1, 2}});
    s.mesh.GetGeometryData()->polys[0].material = &s.material;
    s.DrawAll();
    const std::vector<uint8_t> expected = ClippedByHand(s, 2, 2);
    EXPECT_EQ(Pixels(s.image), expected);
    EXPECT_NE(expected, std::vector<uint8_t>(W * H, BACKGROUND));
  }
}

TEST(DrawShape, WireframeOfAClippedTriangleOutlinesTheClippedPolygon) {
  Scene s;
  s.Build({{-6, 6, 5, 0, 0}, {12, 4, 30, 6, 0}, {-4, -8, 20, 2, 0}}, {{0, 1, 2}});
  s.Modes(0, 0);
  grafix.penColor = 3;
  s.DrawAll();
  EXPECT_EQ(grafix.penColor, 3); // the pen is given back
  // Four lines through the projected corners of ZClip's quadrilateral.
  FLPVERTEX in[3], out[4];
  const GEOMETRYDATA* g = s.mesh.GetGeometryData();
  for (int k = 0; k < 3; ++k) {
    in[k].x = g->cameraPoints[k].x, in[k].y = g->cameraPoints[k].y, in[k].z = g->screenPoints[k].z;
  }
  ASSERT_EQ(s.draw.ZClip(&in[0], &in[1], &in[2], out, 1, G3D_SHADE_NONE, G3D_FACE_WIREFRAME), 4);
  IMAGE expected;
  expected.Create(1, W, H);
  expected.Clear(BACKGROUND);
  const int saved = grafix.penColor;
  grafix.penColor = 33;
  for (int k = 0; k < 4; ++k) {
    const FLPVERTEX& a = out[k];
    const FLPVERTEX& b = out[(k + 1) % 4];
    grafix.DrawLine(&expected, static_cast<int>(a.x * VIEW / a.z + 32.0f),
                    static_cast<int>(-a.y * VIEW / a.z + 24.0f), static_cast<int>(b.x * VIEW / b.z + 32.0f),
                    static_cast<int>(-b.y * VIEW / b.z + 24.0f));
  }
  grafix.penColor = saved;
  EXPECT_EQ(Pixels(s.image), Pixels(expected)) << Picture(s.image, 33);
}

TEST(DrawShape, TransparencyBlendLevelsAndHaze) {
  const std::vector<Point> points = {{-10, 5, 20, 2, 3}, {10, 5, 20, 6, 1}, {0, -5, 20, 1, 4}};
  auto draw = [&](bool transparent, COLORTABLE* blend, int level, bool hazing) {
    auto s = std::make_unique<Scene>();
    s->Build(points, {{0, 1, 2}});
    for (int i = 0; i < W * H; ++i)
      s->image.GetBuffer()[i] = static_cast<uint8_t>(i & 255);
    s->material.SetFlags(transparent ? G3D_MATERIAL_TRANSPARENT : 0);
    s->material.SetBlendLevel(level);
    s->mesh.GetGeometryData()->polys[0].material = &s->material;
    s->Modes(0, 1);
    s->draw.blendTable = blend == nullptr ? nullptr : &s->tables.blend;
    s->draw.hazing = hazing ? 1 : 0;
    s->draw.hazeTable = &s->tables.haze;
    s->DrawAll();
    return Pixels(s->image);
  };
  Tables t;
  const int inside = 24 * W + 32; // the triangle covers the screen centre
  const uint8_t under = static_cast<uint8_t>(inside & 255);
  // Transparent but no blend table in the draw context: drawn opaque.
  EXPECT_EQ(draw(true, nullptr, 0, false)[inside], 60);
  // Blended at the material's level; a level past the table's three uses the last.
  EXPECT_EQ(draw(true, &t.blend, 1, false)[inside], BlendEntry(1, 60, under));
  EXPECT_EQ(draw(true, &t.blend, 9, false)[inside], BlendEntry(2, 60, under));
  EXPECT_EQ(draw(true, &t.blend, -4, false)[inside], BlendEntry(0, 60, under));
  // Blend wins over haze.
  EXPECT_EQ(draw(true, &t.blend, 1, true), draw(true, &t.blend, 1, false));
  // Not transparent: hazing applies (the haze table at the interpolated level).
  const std::vector<uint8_t> hazed = draw(false, &t.blend, 1, true);
  EXPECT_NE(hazed[inside], 60);
  bool hazeEntry = false;
  for (int l = 0; l < 8; ++l)
    hazeEntry = hazeEntry || hazed[inside] == HazeEntry(l, 60);
  EXPECT_TRUE(hazeEntry);
}

// A blend row that gives back the source colour everywhere is drawn as the
// opaque span, and like every blended triangle without haze; a row that
// differs in one entry still blends. Textured and Gouraud, over a patterned
// background, so that every pixel's destination differs.
TEST(DrawShape, IdentityBlendRowDrawsAsTheOpaqueSpanWithoutHaze) {
  const std::vector<Point> points = {{-10, 5, 20, 2, 3}, {10, 5, 20, 6, 1}, {0, -5, 20, 1, 4}};
  auto draw = [&](bool transparent, bool hazing, int changedEntry) {
    auto s = std::make_unique<Scene>();
    s->Build(points, {{0, 1, 2}});
    for (int i = 0; i < W * H; ++i)
      s->image.GetBuffer()[i] = static_cast<uint8_t>(i & 255);
    uint8_t* row = s->tables.blend.GetTable();
    for (int a = 0; a < 256; ++a)
      for (int d = 0; d < 256; ++d)
        row[a * 256 + d] = static_cast<uint8_t>(a);
    if (changedEntry >= 0)
      row[changedEntry] = static_cast<uint8_t>(row[changedEntry] ^ 1);
    s->material.SetFlags(transparent ? G3D_MATERIAL_TRANSPARENT : 0);
    s->material.SetBlendLevel(0);
    s->mesh.GetGeometryData()->polys[0].material = &s->material;
    s->Modes(2, 2);
    s->draw.blendTable = &s->tables.blend;
    s->draw.hazing = hazing ? 1 : 0;
    s->draw.hazeTable = &s->tables.haze;
    s->DrawAll();
    return Pixels(s->image);
  };
  const std::vector<uint8_t> opaque = draw(false, false, -1);
  EXPECT_EQ(draw(true, true, -1), opaque);
  EXPECT_EQ(draw(true, false, -1), opaque);
  EXPECT_NE(draw(false, true, -1), opaque); // haze does show on opaque triangles
  // One entry off the identity: the pixels whose source and destination name
  // it come out one apart, the rest as before.
  const int inside = 24 * W + 32;
  const int entry = opaque[inside] * 256 + (inside & 255);
  const std::vector<uint8_t> blended = draw(true, false, entry);
  EXPECT_EQ(blended[inside], opaque[inside] ^ 1);
  int changed = 0;
  for (int i = 0; i < W * H; ++i)
    changed += blended[i] != opaque[i] ? 1 : 0;
  EXPECT_GE(changed, 1);
  EXPECT_LT(changed, 10);
}

namespace {

// The golden mesh: a 5 x 4 grid of points, bent in depth, with Gouraud and
// haze levels varying over it (past the tables' rows at one corner), and a
// row of points behind the near plane.
// Tables that read as a grey picture (index = brightness): a checkered
// texture with a ramp, shade rows from dark to full, haze rows from white fog
// to clear, and blend levels of a quarter, a half and three quarters.
void GoldenTables(Tables& t) {
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u)
      t.texture.GetBuffer()[v * 256 + u] =
          static_cast<uint8_t>((((u / 16) + (v / 16)) & 1) ? 220 - u / 4 : 70 + v / 8);
  for (int l = 0; l < 8; ++l)
    for (int c = 0; c < 256; ++c) {
      t.shade.GetTable()[l * 256 + c] = static_cast<uint8_t>(c * (l + 1) / 8);
      t.haze.GetTable()[l * 256 + c] = static_cast<uint8_t>(255 - (255 - c) * (l + 1) / 8);
    }
  for (int l = 0; l < 3; ++l)
    for (int a = 0; a < 256; ++a)
      for (int d = 0; d < 256; ++d)
        t.blend.GetTable()[l * 65536 + a * 256 + d] = static_cast<uint8_t>((a * (l + 1) + d * (3 - l)) / 4);
}

void BuildGoldenMesh(Scene& s) {
  GoldenTables(s.tables);
  s.material.SetColor(200);
  std::vector<Point> points;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      const float x = -16.0f + 8.0f * i, y = 10.0f - 7.0f * j;
      const float z = j == 3 ? 6.0f + i : 16.0f + 3.0f * std::fabs(i - 2.0f) + 2.0f * j;
      points.push_back({x, y, z, 1.0f + 1.7f * i, 0.5f + 2.1f * j});
    }
  std::vector<std::array<int, 3>> tris;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) {
      const int a = j * 5 + i;
      tris.push_back({a, a + 1, a + 6});
      tris.push_back({a, a + 6, a + 5});
    }
  s.Build(points, tris);
  GEOMETRYDATA* g = s.mesh.GetGeometryData();
  for (int k = 0; k < g->numPolys; ++k) {
    G3DPOLY& t = g->polys[k];
    t.material = &s.material;
    t.intensity = (1.0f + 0.6f * k) * 65536.0f;
    const float m = 65536.0f;
    t.texU0 = 10.0f * k * m, t.texV0 = 5.0f * m, t.texU1 = (10.0f * k + 40) * m, t.texV1 = 20 * m;
    t.texU2 = (10.0f * k + 15) * m, t.texV2 = 70 * m;
  }
}

std::string GoldenPath(const std::string& name) {
  return std::string(CORV_TEST_DATA_DIR) + "/raster/" + name + ".pgm";
}

// Compares with the reviewed image; CORV_UPDATE_GOLDEN=1 in the environment
// writes the images anew instead. On a mismatch the actual image and a diff
// are written into the test's folder (tests/support/goldenimage.h).
void ExpectGolden(const std::string& name, const std::vector<uint8_t>& actual) {
  if (golden::Updating()) {
    testsupport::WriteFile(GoldenPath(name), golden::PgmBytes(W, H, actual));
    return;
  }
  EXPECT_TRUE(golden::SameAsGolden("raster_golden_" + name, W, H, actual,
                                   golden::ReadPgm(GoldenPath(name), W, H), golden::PgmBytes(W, H, actual),
                                   "pgm"));
}

} // namespace

TEST(DrawShapeGolden, TexturedLitHazedMesh) {
  struct Setting {
    const char* name;
    int shade, face;
    bool hazing, transparent;
  };
  const Setting settings[] = {
      {"mesh_gouraud_textured", 2, 2, false, false},   {"mesh_gouraud_textured_hazed", 2, 2, true, false},
      {"mesh_flat_textured_hazed", 1, 2, true, false}, {"mesh_gouraud_solid_hazed", 2, 1, true, false},
      {"mesh_flat_solid", 1, 1, false, false},         {"mesh_transparent_textured", 2, 2, true, true},
      {"mesh_wireframe", 2, 0, false, false},
  };
  for (const Setting& st : settings) {
    SCOPED_TRACE(st.name);
    Scene s;
    BuildGoldenMesh(s);
    for (int i = 0; i < W * H; ++i)
      s.image.GetBuffer()[i] = static_cast<uint8_t>(((i % W) / 8 + (i / W) / 8) & 1 ? 40 : 20);
    s.Modes(st.shade, st.face);
    s.draw.hazing = st.hazing ? 1 : 0;
    s.draw.hazeTable = &s.tables.haze;
    s.draw.blendTable = &s.tables.blend;
    s.material.SetFlags(st.transparent ? G3D_MATERIAL_TRANSPARENT : 0);
    s.material.SetBlendLevel(1);
    s.DrawAll();
    ExpectGolden(st.name, Pixels(s.image));
  }
}

// A triangle wholly beyond the near plane and inside the 16.16 range is
// drawn from its corners' records as the direct path draws the vertices
// that truncating each value gives: random corners on and off the screen,
// on the range's edges, and levels and texture coordinates that saturate or
// are not numbers, in every shade and face mode, with and without haze.
TEST(DrawShape, FrontCornersDrawAsTheirTruncatedVertices) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Safe range at this viewport: columns -8192 to 8255, rows -8192 to 8239.
  const float columns[] = {-8192.0f, 8255.999f, -3.5f, 0.0f, 63.99f, 70.2f, -0.75f};
  const float rows[] = {-8192.0f, 8239.999f, -2.25f, 0.0f, 47.5f, 50.0f};
  const float odd[] = {3e9f, -3e9f, 2147483648.0f, -2147483648.0f, 2147483520.0f, nan, inf, -inf, -0.5f};
  std::mt19937 random(18);
  auto pick = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  auto chance = [&](int in) { return std::uniform_int_distribution<int>(0, in - 1)(random) == 0; };
  int compared = 0;
  for (int shade = 0; shade <= 2; ++shade)
    for (int face = 1; face <= 2; ++face)
      for (int hazing = 0; hazing <= 1; ++hazing)
        for (int round = 0; round < 40; ++round) {
          Scene s;
          s.Build({{-10, 5, 20, 2, 0}, {10, 5, 20, 6, 0}, {0, -5, 20, 1, 0}}, {{0, 1, 2}});
          s.Modes(shade, face);
          s.draw.hazing = hazing;
          s.draw.hazeTable = &s.tables.haze;
          GEOMETRYDATA* g = s.mesh.GetGeometryData();
          G3DPOLY& poly = g->polys[0];
          poly.material = chance(2) ? &s.material : nullptr;
          float uv[6];
          for (float& t : uv)
            t = chance(6) ? odd[random() % std::size(odd)] : pick(-20.0f, 300.0f) * 65536.0f;
          poly.texU0 = uv[0], poly.texV0 = uv[1], poly.texU1 = uv[2];
          poly.texV1 = uv[3], poly.texU2 = uv[4], poly.texV2 = uv[5];
          poly.intensity = pick(0.0f, 9.0f) * 65536.0f;
          for (int k = 0; k < 3; ++k) {
            G3DSCREENPOINT& p = g->screenPoints[k];
            p.x = chance(8) ? columns[random() % std::size(columns)] : pick(-20.0f, 84.0f);
            p.y = chance(8) ? rows[random() % std::size(rows)] : pick(-20.0f, 68.0f);
            p.shade = chance(6) ? odd[random() % std::size(odd)] : pick(-1.0f, 9.0f) * 65536.0f;
            p.haze = chance(6) ? odd[random() % std::size(odd)] : pick(-1.0f, 9.0f) * 65536.0f;
          }
          s.DrawAll();
          // The same triangle as vertices, through the direct path's entry.
          const bool textured = face == 2 && poly.material != nullptr;
          FXPVERTEX v[3];
          for (int k = 0; k < 3; ++k) {
            const G3DSCREENPOINT& p = g->screenPoints[k];
            v[k].x = fxp::Shl16(fxp::Trunc(p.x));
            v[k].y = fxp::Trunc(p.y);
            v[k].u = textured ? fxp::Trunc(uv[2 * k]) : 0;
            v[k].v = textured ? fxp::Trunc(uv[2 * k + 1]) : 0;
            v[k].shade = shade == 2 ? fxp::Trunc(p.shade) : 0;
            v[k].haze = hazing != 0 ? fxp::Trunc(p.haze) : 0;
          }
          IMAGE expected;
          expected.Create(1, W, H);
          expected.Clear(BACKGROUND);
          G3DDRAW reference;
          reference.SetDestination(&expected);
          reference.hazing = hazing;
          reference.TestDrawTriangle(&v[0], &v[1], &v[2], textured ? &s.tables.texture : nullptr,
                                     fxp::Trunc(poly.intensity), poly.material != nullptr ? 60 : 33, shade,
                                     face, nullptr, &s.tables.shade, &s.tables.haze);
          ASSERT_EQ(Pixels(s.image), Pixels(expected))
              << "shade " << shade << " face " << face << " haze " << hazing << " round " << round;
          compared += Pixels(expected) != std::vector<uint8_t>(W * H, BACKGROUND);
        }
  EXPECT_GT(compared, 100); // most triangles show on the screen
}

// Within a frame's shapes (BeginShapes ... EndShapes) what a triangle takes
// from its mesh and material is kept from triangle to triangle: triangles
// whose materials, blend rows and meshes alternate come out as when each is
// worked out afresh, drawn one by one or as a list (DrawShapes); and a
// material or cap changed between frames is seen.
TEST(DrawShape, LooksKeptWithinAFrameDrawAsWorkedOutPerTriangle) {
  std::mt19937 random(7);
  std::vector<Point> points;
  for (int i = 0; i < 30; ++i)
    points.push_back({static_cast<float>(random() % 40) - 20.0f, static_cast<float>(random() % 30) - 15.0f,
                      15.0f + static_cast<float>(random() % 20), static_cast<float>(random() % 7),
                      static_cast<float>(random() % 7)});
  std::vector<std::array<int, 3>> tris;
  for (int k = 0; k < 60; ++k)
    tris.push_back(
        {static_cast<int>(random() % 30), static_cast<int>(random() % 30), static_cast<int>(random() % 30)});
  Scene s;
  Scene other; // a second mesh, with its own light, material and modes
  s.Build(points, tris);
  other.Build(points, tris);
  s.Modes(2, 1);
  other.Modes(2, 2);
  s.draw.blendTable = &s.tables.blend;
  s.draw.hazing = 1;
  s.draw.hazeTable = &s.tables.haze;
  G3DMATERIAL glass;
  glass.SetColor(90);
  glass.SetFlags(G3D_MATERIAL_TRANSPARENT);
  glass.SetBlendLevel(1);
  std::vector<G3DPOLY*> order;
  for (int k = 0; k < 60; ++k) {
    G3DPOLY& a = s.mesh.GetGeometryData()->polys[k];
    G3DPOLY& b = other.mesh.GetGeometryData()->polys[k];
    a.material = k % 3 == 0 ? nullptr : k % 3 == 1 ? &s.material : &glass;
    b.material = k % 2 == 0 ? &other.material : nullptr;
    order.push_back(k % 4 == 3 ? &b : &a);
  }
  auto frame = [&](bool kept) {
    for (int i = 0; i < W * H; ++i)
      s.image.GetBuffer()[i] = static_cast<uint8_t>(i & 255);
    if (kept)
      s.draw.BeginShapes();
    for (G3DPOLY* poly : order)
      s.draw.DrawShape(poly);
    if (kept)
      s.draw.EndShapes();
    return Pixels(s.image);
  };
  const std::vector<uint8_t> fresh = frame(false);
  EXPECT_EQ(frame(true), fresh);
  // The same list through DrawShapes, with a gap and a shape of no mesh
  // among them (neither draws anything).
  G3DOBJECT plain;
  G3DPOLY stray = *order[5];
  stray.object = &plain;
  std::vector<G3DSHAPE*> list(order.begin(), order.end());
  list.insert(list.begin() + 7, nullptr);
  list.insert(list.begin() + 20, &stray);
  for (int i = 0; i < W * H; ++i)
    s.image.GetBuffer()[i] = static_cast<uint8_t>(i & 255);
  s.draw.DrawShapes(list.data(), static_cast<int>(list.size()));
  EXPECT_EQ(Pixels(s.image), fresh);
  s.material.SetColor(61);
  const std::vector<uint8_t> recoloured = frame(true);
  EXPECT_NE(recoloured, fresh);
  EXPECT_EQ(recoloured, frame(false));
  s.draw.shadeFlags = 1;
  const std::vector<uint8_t> capped = frame(true);
  EXPECT_NE(capped, recoloured);
  EXPECT_EQ(capped, frame(false));
}
