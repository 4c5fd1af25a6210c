// Near-plane clipping in camera space and viewport clipping of screen
// polygons for the edge-table path.
#include <gtest/gtest.h>

#include "raster/clipsides.h"
#include "raster/edgescratch.h"
#include "tests/raster/rasterfixture.h"

using namespace rasterfixture;

namespace {

FLPVERTEX Camera(float x, float y, float z, float shade = 0, float u = 0) {
  FLPVERTEX p;
  p.x = x, p.y = y, p.z = z, p.shade = shade, p.u = u, p.haze = z * 100;
  return p;
}

bool Same(const FLPVERTEX& a, const FLPVERTEX& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.shade == b.shade &&
         a.haze == b.haze;
}

} // namespace

TEST(NearClip, EveryClipCodeKeepsTheWindingAndCutsAtThePlane) {
  G3DDRAW draw; // near plane z = 10
  const FLPVERTEX p[3] = {Camera(0, 0, 5, 0, 0), Camera(20, 0, 30, 2000, 4000),
                          Camera(0, 20, 20, 1000, 8000)};
  const FLPVERTEX q[3] = {Camera(0, 0, 30, 0, 0), Camera(20, 0, 5, 2000, 4000), Camera(0, 20, 2, 1000, 8000)};
  struct Case {
    int code;
    const FLPVERTEX* in;
    int count;
    int copies[4]; // input vertex copied to each output position, or -1 for a cut
  };
  const Case cases[] = {
      {1, p, 4, {-1, 1, 2, -1}}, {2, q, 4, {0, -1, -1, 2}}, {3, q, 3, {-1, 2, -1, 0}},
      {4, p, 4, {0, 1, -1, -1}}, {5, q, 3, {-1, 1, -1, 0}}, {6, q, 3, {0, -1, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FLPVERTEX out[4];
    ASSERT_EQ(draw.ZClip(&c.in[0], &c.in[1], &c.in[2], out, c.code, G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED),
              c.count);
    for (int i = 0; i < c.count; ++i) {
      if (c.copies[i] >= 0) {
        EXPECT_TRUE(Same(out[i], c.in[c.copies[i]])) << i;
      } else {
        EXPECT_EQ(out[i].z, 10.0f) << i;
      }
    }
  }
  // Code 1: the cut from P1 back to P0 lies a fifth of the way (z 5 -> 30 crosses 10).
  FLPVERTEX out[4];
  draw.ZClip(&p[0], &p[1], &p[2], out, 1, G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED);
  EXPECT_FLOAT_EQ(out[0].x, 4.0f);
  EXPECT_FLOAT_EQ(out[0].shade, 400.0f);
  EXPECT_FLOAT_EQ(out[0].u, 800.0f);
  EXPECT_FLOAT_EQ(out[0].haze, 1000.0f);
  // Without Gouraud shading or texture those values are not interpolated.
  draw.ZClip(&p[0], &p[1], &p[2], out, 1, G3D_SHADE_FLAT, G3D_FACE_SOLID);
  EXPECT_EQ(out[0].shade, 0.0f);
  EXPECT_EQ(out[0].u, 0.0f);
  EXPECT_FLOAT_EQ(out[0].haze, 1000.0f);
}

TEST(ViewportClip, WhollyInsideIsTheInputItself) {
  G3DDRAW draw;
  G3DDRAW::clipRect = RECTANGLE{0, 0, 9, 9};
  const FXPVERTEX t[3] = {Vertex(0, 0), Vertex(9, 0), Vertex(0, 9)};
  EXPECT_EQ(draw.ClipFXPPolygon(t, 3, 0, G3D_SHADE_NONE, G3D_FACE_SOLID), 3);
  EXPECT_EQ(edgescratch::clipResult, t);
}

TEST(ViewportClip, BottomSideAddsTwoIntersectionsOnTheBottomRow) {
  G3DDRAW draw;
  G3DDRAW::clipRect = RECTANGLE{0, 0, 19, 9};
  const FXPVERTEX t[3] = {Vertex(2, 0, 0, 0, 0), Vertex(12, 0, 0, 0, 100 * 65536), Vertex(2, 20, 0, 0, 0)};
  ASSERT_EQ(draw.ClipFXPPolygon(t, 3, SIDE_BOTTOM, G3D_SHADE_GOURAUD, G3D_FACE_SOLID), 4);
  const FXPVERTEX* r = edgescratch::clipResult;
  // Walk: (C, A) A inside -> cut then A; (A, B) -> B; (B, C) -> cut.
  EXPECT_EQ(r[0].y, 9);
  EXPECT_EQ(r[0].x, 2 * 65536);
  EXPECT_EQ(r[1].x, t[0].x);
  EXPECT_EQ(r[2].x, t[1].x);
  EXPECT_EQ(r[3].y, 9);
  // B (12, 0) to C (2, 20): t = 9/20 of the way from C... 11/20 from B; x = 12 - 10 * 9/20 = 7.5.
  EXPECT_NEAR(r[3].x / 65536.0, 7.5, 0.001);
  EXPECT_NEAR(r[3].shade / 65536.0, 55.0, 0.01); // Gouraud values follow the cut
}

TEST(ViewportClip, TopFirstThenLeftOnTheClippedPolygon) {
  G3DDRAW draw;
  G3DDRAW::clipRect = RECTANGLE{0, 0, 9, 9};
  const FXPVERTEX t[3] = {Vertex(-4, -4), Vertex(8, 2), Vertex(2, 8)};
  const int n = draw.ClipFXPPolygon(t, 3, SIDE_TOP | SIDE_LEFT, G3D_SHADE_NONE, G3D_FACE_SOLID);
  ASSERT_EQ(n, 5);
  const FXPVERTEX* r = edgescratch::clipResult;
  EXPECT_EQ(r, edgescratch::clipBuffers[1]); // the left pass's buffer
  // The top pass made (C,A) -> I1 on y = 0 left of the rectangle, (A,B) -> I2
  // on y = 0, B, C; the left pass then cuts C-I1 and I1-I2.
  FXPVERTEX i1, i2, expected[2];
  draw.XYIntersect(&t[2], &t[0], &i1, SIDE_TOP, G3D_SHADE_NONE, G3D_FACE_SOLID);
  draw.XYIntersect(&t[1], &t[0], &i2, SIDE_TOP, G3D_SHADE_NONE, G3D_FACE_SOLID);
  draw.XYIntersect(&t[2], &i1, &expected[0], SIDE_LEFT, G3D_SHADE_NONE, G3D_FACE_SOLID);
  draw.XYIntersect(&i2, &i1, &expected[1], SIDE_LEFT, G3D_SHADE_NONE, G3D_FACE_SOLID);
  EXPECT_EQ(r[0].x, expected[0].x);
  EXPECT_EQ(r[0].y, expected[0].y);
  EXPECT_EQ(r[1].x, expected[1].x);
  EXPECT_EQ(r[1].y, 0);
  EXPECT_EQ(r[2].x, i2.x);
  EXPECT_EQ(r[3].x, t[1].x);
  EXPECT_EQ(r[4].x, t[2].x);
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(r[i].x, 0);
    EXPECT_GE(r[i].y, 0);
  }
}

TEST(ViewportClip, APassLeavingFewerThanThreeStopsAtOnce) {
  G3DDRAW draw;
  G3DDRAW::clipRect = RECTANGLE{0, 0, 9, 9};
  // Wholly above the top: the top pass leaves nothing.
  const FXPVERTEX t[3] = {Vertex(-5, -9), Vertex(20, -8), Vertex(3, -1)};
  EXPECT_EQ(draw.ClipFXPPolygon(t, 3, SIDE_TOP | SIDE_LEFT | SIDE_RIGHT, G3D_SHADE_NONE, G3D_FACE_SOLID), 0);
}

TEST(EdgeTable, TriangleCrossingTheTopStartsAtTheViewportsTopRow) {
  G3DDRAW draw;
  G3DDRAW::clipRect = RECTANGLE{0, 3, 19, 15};
  const FXPVERTEX t[3] = {Vertex(5, 0), Vertex(15, 10), Vertex(1, 12)};
  ASSERT_EQ(draw.CreateFXPEdgeTable(t, 3, G3D_SHADE_NONE, G3D_FACE_SOLID), 1);
  EXPECT_EQ(G3DDRAW::edgeTable.topLine, 3);
  EXPECT_EQ(G3DDRAW::edgeTable.numLines, 10);
  // Left of right on every line.
  for (int i = 0; i < 10; ++i)
    EXPECT_LE(G3DDRAW::edgeTable.leftEdges[i].x >> 16, G3DDRAW::edgeTable.rightEdges[i].x >> 16) << i;
  // Outside on any side, or on one row: nothing.
  const FXPVERTEX above[3] = {Vertex(5, 0), Vertex(15, 1), Vertex(1, 2)};
  const FXPVERTEX right[3] = {Vertex(25, 4), Vertex(30, 9), Vertex(21, 12)};
  const FXPVERTEX flat[3] = {Vertex(2, 6), Vertex(9, 6), Vertex(5, 6)};
  EXPECT_EQ(draw.CreateFXPEdgeTable(above, 3, G3D_SHADE_NONE, G3D_FACE_SOLID), 0);
  EXPECT_EQ(draw.CreateFXPEdgeTable(right, 3, G3D_SHADE_NONE, G3D_FACE_SOLID), 0);
  EXPECT_EQ(draw.CreateFXPEdgeTable(flat, 3, G3D_SHADE_NONE, G3D_FACE_SOLID), 0);
}
