// The two triangle paths on small images: hand-checked pictures of the four
// triangle shapes, the sort and its tie, vertical and horizontal clipping
// against the viewport for every routine, and the mended limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/raster/rasterfixture.h"

using namespace rasterfixture;

namespace {

constexpr uint8_t COLOR = 9;

struct Canvas {
  IMAGE image;
  G3DDRAW draw;
  Tables tables;
  Canvas(int w, int h) {
    image.Create(1, w, h);
    image.Clear(BACKGROUND);
    draw.SetDestination(&image);
  }
  void Flat(bool edgeTable, const FXPVERTEX& a, const FXPVERTEX& b, const FXPVERTEX& c) {
    if (edgeTable)
      draw.TestDrawTriangle2(&a, &b, &c, &tables.texture, 0, COLOR, G3D_SHADE_NONE, G3D_FACE_SOLID, nullptr,
                             &tables.shade, nullptr);
    else
      draw.TestDrawTriangle(&a, &b, &c, nullptr, 0, COLOR, G3D_SHADE_NONE, G3D_FACE_SOLID, nullptr, nullptr,
                            nullptr);
  }
};

struct PictureCase {
  const char* name;
  FXPVERTEX a, b, c;
  std::vector<std::string> rows;
};

const PictureCase PICTURES[] = {
    {"flat top",
     Vertex(2, 1),
     Vertex(8, 1),
     Vertex(5, 4),
     {"............", "..#######...", "...#####....", "....###.....", ".....#......", "............"}},
    {"flat bottom",
     Vertex(5, 1),
     Vertex(2, 4),
     Vertex(8, 4),
     {"............", ".....#......", "....###.....", "...#####....", "..#######...", "............"}},
    {"general",
     Vertex(1, 0),
     Vertex(9, 3),
     Vertex(3, 7),
     {".#..........", ".###........", ".######.....", ".#########..", "..######....", "..#####.....",
      "..###.......", "..##........"}},
};

} // namespace

TEST(DrawPaths, BothPathsDrawTheHandCheckedTriangles) {
  for (const PictureCase& p : PICTURES) {
    for (bool edgeTable : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (edgeTable ? " edge table" : " direct"));
      Canvas canvas(12, static_cast<int>(p.rows.size()));
      canvas.Flat(edgeTable, p.a, p.b, p.c);
      EXPECT_EQ(Picture(canvas.image, COLOR), Join(p.rows));
      // Any order of the corners draws the same pixels.
      canvas.image.Clear(BACKGROUND);
      canvas.Flat(edgeTable, p.c, p.a, p.b);
      EXPECT_EQ(Picture(canvas.image, COLOR), Join(p.rows));
    }
  }
}

TEST(DrawPaths, OneRowTriangleIsDrawnByTheDirectPathOnly) {
  Canvas canvas(12, 3);
  canvas.Flat(false, Vertex(5, 1), Vertex(1, 1), Vertex(8, 1));
  EXPECT_EQ(Picture(canvas.image, COLOR), Join({"............", ".########...", "............"}));
  canvas.image.Clear(BACKGROUND);
  canvas.Flat(true, Vertex(5, 1), Vertex(1, 1), Vertex(8, 1));
  EXPECT_EQ(Picture(canvas.image, COLOR), Join({"............", "............", "............"}));
}

TEST(DrawPaths, SortPolyHorzCases) {
  Canvas canvas(20, 20);
  struct Case {
    FXPVERTEX a, b, c;
    int polyCase, height;
    int top, bottom, middle, left, right; // vertex numbers; 3 = the split record
  };
  const Case cases[] = {
      {Vertex(2, 1), Vertex(8, 1), Vertex(5, 4), SORTEDPOLY_FLAT_TOP, 4, 0, 2, 1, 0, 1},
      {Vertex(5, 1), Vertex(5, 1), Vertex(5, 6), SORTEDPOLY_FLAT_TOP, 6, 0, 2, 1, 1,
       0}, // equal x: middle left
      {Vertex(5, 1), Vertex(8, 4), Vertex(2, 4), SORTEDPOLY_FLAT_BOTTOM, 4, 0, 1, 2, 2, 1},
      {Vertex(5, 3), Vertex(1, 3), Vertex(8, 3), SORTEDPOLY_ONE_ROW, 1, 0, 0, 1, 1, 2},
      {Vertex(1, 0), Vertex(9, 3), Vertex(3, 7), SORTEDPOLY_GENERAL, 8, 0, 2, 1, 3, 1},
      {Vertex(4, 0), Vertex(2, 2), Vertex(0, 4), SORTEDPOLY_GENERAL, 5, 0, 2, 1, 1, 3}, // split x = middle x
      {Vertex(9, 6), Vertex(3, 2), Vertex(12, 9), SORTEDPOLY_GENERAL, 8, 1, 2, 0, 3, 0},
  };
  for (const Case& c : cases) {
    const FXPVERTEX* v[4] = {&c.a, &c.b, &c.c, &canvas.draw.splitVertex};
    SORTEDPOLY s;
    ASSERT_EQ(canvas.draw.SortPolyHorz(&c.a, &c.b, &c.c, &s), 1);
    EXPECT_EQ(s.polyCase, c.polyCase);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.top, v[c.top]);
    EXPECT_EQ(s.bottom, v[c.bottom]);
    EXPECT_EQ(s.middle, v[c.middle]);
    EXPECT_EQ(s.left, v[c.left]);
    EXPECT_EQ(s.right, v[c.right]);
  }
  // The split record of the tie: x of the long edge at the middle row, y of the bottom.
  SORTEDPOLY s;
  const FXPVERTEX a = Vertex(4, 0), b = Vertex(2, 2), c = Vertex(0, 4);
  canvas.draw.SortPolyHorz(&a, &b, &c, &s);
  EXPECT_EQ(canvas.draw.splitVertex.x, 2 * 65536);
  EXPECT_EQ(canvas.draw.splitVertex.y, 4);
  // Wholly above or below the viewport.
  const FXPVERTEX hi0 = Vertex(1, -9), hi1 = Vertex(5, -1), hi2 = Vertex(3, -4);
  EXPECT_EQ(canvas.draw.SortPolyHorz(&hi0, &hi1, &hi2, &s), 0);
  const FXPVERTEX lo0 = Vertex(1, 20), lo1 = Vertex(5, 25), lo2 = Vertex(3, 22);
  EXPECT_EQ(canvas.draw.SortPolyHorz(&lo0, &lo1, &lo2, &s), 0);
}

// Every pattern of rows three corners can share, in every order, and with
// one corner passed twice: the top is the first corner on the least row, the
// bottom the first on the greatest where the second corner counts only when
// it is not a new top, the middle the one left (corner 1 when all share a row).
TEST(DrawPaths, SortPolyHorzPicksCornersByRowsAndOrder) {
  Canvas canvas(20, 20);
  for (int pattern = 0; pattern < 27; ++pattern) {
    const int rows[3] = {pattern % 3 * 2, pattern / 3 % 3 * 2, pattern / 9 * 2};
    const FXPVERTEX corners[3] = {Vertex(3, rows[0]), Vertex(9, rows[1]), Vertex(6, rows[2])};
    for (const bool twice : {false, true}) {
      // Passed twice: the third argument is the first corner again, on its own row.
      const FXPVERTEX* v[3] = {&corners[0], &corners[1], twice ? &corners[0] : &corners[2]};
      int top = 0, bottom = 0;
      for (int i = 1; i < 3; ++i) {
        if (v[i]->y < v[top]->y)
          top = i;
        else if (v[i]->y > v[bottom]->y)
          bottom = i;
      }
      const int middle = top == bottom ? 1 : 3 - top - bottom;
      SCOPED_TRACE("rows " + std::to_string(v[0]->y) + " " + std::to_string(v[1]->y) + " " +
                   std::to_string(v[2]->y) + (twice ? ", first corner twice" : ""));
      SORTEDPOLY s;
      ASSERT_EQ(canvas.draw.SortPolyHorz(v[0], v[1], v[2], &s), 1);
      EXPECT_EQ(s.top, v[top]);
      EXPECT_EQ(s.bottom, v[bottom]);
      EXPECT_EQ(s.middle, v[middle]);
      EXPECT_EQ(s.height, v[bottom]->y - v[top]->y + 1);
    }
  }
}

namespace {

// Every direct routine as (shade mode, face mode, blend, haze).
struct ModeCase {
  const char* routine;
  int shadeMode, faceMode;
  bool blend, haze;
};
const ModeCase MODE_CASES[] = {
    {"SpanFlat", G3D_SHADE_NONE, G3D_FACE_SOLID, false, false},
    {"SpanGouraud", G3D_SHADE_GOURAUD, G3D_FACE_SOLID, false, false},
    {"SpanTexture", G3D_SHADE_NONE, G3D_FACE_TEXTURED, false, false},
    {"SpanTextureFlat", G3D_SHADE_FLAT, G3D_FACE_TEXTURED, false, false},
    {"SpanTextureGouraud", G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED, false, false},
    {"SpanFlatBlend", G3D_SHADE_NONE, G3D_FACE_SOLID, true, false},
    {"SpanGouraudBlend", G3D_SHADE_GOURAUD, G3D_FACE_SOLID, true, false},
    {"SpanTextureBlend", G3D_SHADE_NONE, G3D_FACE_TEXTURED, true, false},
    {"SpanTextureFlatBlend", G3D_SHADE_FLAT, G3D_FACE_TEXTURED, true, false},
    {"SpanTextureGouraudBlend", G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED, true, false},
    {"SpanFlatHaze", G3D_SHADE_NONE, G3D_FACE_SOLID, false, true},
    {"SpanGouraudHaze", G3D_SHADE_GOURAUD, G3D_FACE_SOLID, false, true},
    {"SpanTextureHaze", G3D_SHADE_NONE, G3D_FACE_TEXTURED, false, true},
    {"SpanTextureFlatHaze", G3D_SHADE_FLAT, G3D_FACE_TEXTURED, false, true},
    {"SpanTextureGouraudHaze", G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED, false, true},
};

void DrawMode(Canvas& canvas, const ModeCase& m, const FXPVERTEX* v) {
  canvas.draw.hazing = m.haze ? 1 : 0;
  canvas.draw.TestDrawTriangle(&v[0], &v[1], &v[2], &canvas.tables.texture, 3 * 65536 + 100, 40, m.shadeMode,
                               m.faceMode, m.blend ? &canvas.tables.blend : nullptr, &canvas.tables.shade,
                               m.haze ? &canvas.tables.haze : nullptr);
}

void Pattern(IMAGE& image) {
  for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
    image.GetBuffer()[i] = static_cast<uint8_t>((i * 7 + 3) & 255);
}

} // namespace

TEST(DrawPaths, ViewportClippingKeepsEveryVisiblePixelOfEveryRoutine) {
  // Each triangle drawn whole, then with viewports that cut off its top (upper
  // section only, and the whole upper section), its bottom, its left and its
  // right side: what is inside a viewport must not change.
  const FXPVERTEX triangles[][3] = {
      {Vertex(3, 2, 5 * 65536, 9 * 65536, 0, 65536), Vertex(33, 9, 60 * 65536, 0, 7 * 65536, 5 * 65536),
       Vertex(12, 26, 255 * 65536, 30 * 65536, 2 * 65536 + 999, 0)},
      {Vertex(30, 1, 0, 0, 6 * 65536, 0), Vertex(4, 14, 40 * 65536, 40 * 65536, 0, 5 * 65536 + 7),
       Vertex(24, 27, 3 * 65536, 90 * 65536, 3 * 65536, 2 * 65536)},
  };
  const RECTANGLE viewports[] = {{0, 5, 39, 29}, {0, 16, 39, 29}, {0, 0, 39, 20},
                                 {8, 0, 39, 29}, {0, 0, 17, 29},  {6, 4, 28, 22}};
  for (const ModeCase& m : MODE_CASES) {
    for (const auto& t : triangles) {
      Canvas whole(40, 30);
      Pattern(whole.image);
      DrawMode(whole, m, t);
      for (const RECTANGLE& vp : viewports) {
        SCOPED_TRACE(std::string(m.routine) + " viewport " + std::to_string(vp.left) + "," +
                     std::to_string(vp.top) + "," + std::to_string(vp.right) + "," +
                     std::to_string(vp.bottom));
        Canvas cut(40, 30);
        Pattern(cut.image);
        std::vector<uint8_t> before = Pixels(cut.image);
        cut.draw.SetViewPort(vp.left, vp.top, vp.right, vp.bottom);
        DrawMode(cut, m, t);
        const std::vector<uint8_t> all = Pixels(whole.image), got = Pixels(cut.image);
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) {
            const bool inside = x >= vp.left && x <= vp.right && y >= vp.top && y <= vp.bottom;
            ASSERT_EQ(got[y * 40 + x], inside ? all[y * 40 + x] : before[y * 40 + x]) << x << "," << y;
          }
      }
    }
  }
}

TEST(DrawPaths, TexturedFaceWithoutTextureIsFilledWithItsColour) {
  Canvas canvas(12, 6);
  const FXPVERTEX a = Vertex(2, 1, 0, 0), b = Vertex(8, 1, 90 * 65536, 0), c = Vertex(5, 4, 0, 70 * 65536);
  canvas.draw.TestDrawTriangle(&a, &b, &c, nullptr, 0, COLOR, G3D_SHADE_NONE, G3D_FACE_TEXTURED, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(Picture(canvas.image, COLOR), Join(PICTURES[0].rows));
  // A texture the routines cannot index counts as none.
  IMAGE small;
  small.Create(1, 16, 16);
  canvas.image.Clear(BACKGROUND);
  canvas.draw.TestDrawTriangle(&a, &b, &c, &small, 0, COLOR, G3D_SHADE_NONE, G3D_FACE_TEXTURED, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(Picture(canvas.image, COLOR), Join(PICTURES[0].rows));
}

TEST(DrawPaths, FlatShadeLevelsOutsideTheTableReadTheNearestRow) {
  // Flat-shaded solid triangles take one colour from the shade table; a level
  // at or past the table's 8 rows reads row 7, a negative one row 0.
  struct Case {
    int32_t level;
    int row;
  };
  for (const Case& k : {Case{3 * 65536 + 5, 3}, Case{8 * 65536, 7}, Case{40 * 65536, 7}, Case{-65536, 0}}) {
    Canvas canvas(12, 6);
    canvas.draw.TestDrawTriangle(&PICTURES[0].a, &PICTURES[0].b, &PICTURES[0].c, nullptr, k.level, COLOR,
                                 G3D_SHADE_FLAT, G3D_FACE_SOLID, nullptr, &canvas.tables.shade, nullptr);
    EXPECT_EQ(Picture(canvas.image, ShadeEntry(k.row, COLOR)), Join(PICTURES[0].rows)) << k.level;
  }
}

TEST(DrawPaths, TransparencyWithoutBlendTableIsOpaque) {
  Canvas canvas(12, 6);
  Pattern(canvas.image);
  canvas.draw.TestDrawTriangle(&PICTURES[0].a, &PICTURES[0].b, &PICTURES[0].c, nullptr, 0, COLOR,
                               G3D_SHADE_NONE, G3D_FACE_SOLID, nullptr, nullptr, nullptr);
  EXPECT_EQ(canvas.image.SetOffset(2, 1)[0], COLOR);
  // With one, the colour is blended over what was there.
  Pattern(canvas.image);
  const uint8_t under = canvas.image.SetOffset(2, 1)[0];
  canvas.draw.TestDrawTriangle(&PICTURES[0].a, &PICTURES[0].b, &PICTURES[0].c, nullptr, 0, COLOR,
                               G3D_SHADE_NONE, G3D_FACE_SOLID, &canvas.tables.blend, nullptr, nullptr);
  EXPECT_EQ(canvas.image.SetOffset(2, 1)[0], BlendEntry(0, COLOR, under));
}

TEST(DrawPaths, CornersFarOutsideStayCorrectInsideTheViewport) {
  // Corners beyond the 16.16 range and edges taller than the reciprocal
  // table: the triangle is clipped to a band around the viewport first.
  // Its edges through the viewport must stay where they are.
  Canvas canvas(64, 48);
  // Half-plane x <= y (approximately): corners far out along the diagonal.
  const FXPVERTEX a = Vertex(-30000, -30000), b = Vertex(32000, 32000), c = Vertex(-30000, 32000);
  canvas.draw.TestDrawTriangle(&a, &b, &c, nullptr, 0, COLOR, G3D_SHADE_NONE, G3D_FACE_SOLID, nullptr,
                               nullptr, nullptr);
  int wrong = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t p = canvas.image.SetOffset(x, y)[0];
      if (x < y - 1)
        wrong += p != COLOR;
      if (x > y + 1)
        wrong += p != BACKGROUND;
    }
  EXPECT_EQ(wrong, 0) << Picture(canvas.image, COLOR);
  // A triangle covering the whole viewport from far away fills every pixel,
  // textured and shaded too.
  for (int face : {G3D_FACE_SOLID, G3D_FACE_TEXTURED}) {
    canvas.image.Clear(BACKGROUND);
    const FXPVERTEX p = Vertex(-25000, -20000, 0, 0, 0), q = Vertex(31000, -9000, 65536 * 100, 0, 7 * 65536),
                    r = Vertex(10, 31000, 0, 65536 * 100, 3 * 65536);
    canvas.draw.TestDrawTriangle(&p, &q, &r, &canvas.tables.texture, 0, COLOR, G3D_SHADE_GOURAUD, face,
                                 nullptr, &canvas.tables.shade, nullptr);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_NE(canvas.image.SetOffset(x, y)[0], BACKGROUND) << x << "," << y;
  }
  // The edge-table path too.
  canvas.image.Clear(BACKGROUND);
  canvas.draw.TestDrawTriangle2(&a, &b, &c, nullptr, 0, COLOR, G3D_SHADE_NONE, G3D_FACE_SOLID, nullptr,
                                nullptr, nullptr);
  wrong = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t p = canvas.image.SetOffset(x, y)[0];
      if (x < y - 1)
        wrong += p != COLOR;
      if (x > y + 1)
        wrong += p != BACKGROUND;
    }
  EXPECT_EQ(wrong, 0) << Picture(canvas.image, COLOR);
}

TEST(DrawPaths, LeftEdgeEndingOnTheViewportsLeftColumnStaysInside) {
  // A left edge stepping leftwards over many rows can end a fraction of a
  // pixel past its last corner; on column 0 that would be column -1, the
  // previous row's last pixel.
  // 164 pixels over 15 rows is such an edge.
  const int shapes[][2] = {{164, 15}, {179, 15}, {182, 11}, {184, 125}, {185, 63}};
  for (const auto& s : shapes) {
    Canvas canvas(220, 140);
    const FXPVERTEX top = Vertex(s[0], 1), left = Vertex(0, 1 + s[1]), right = Vertex(200, 1 + s[1]);
    canvas.Flat(false, top, left, right);
    for (int y = 0; y < 140; ++y)
      EXPECT_EQ(canvas.image.SetOffset(219, y)[0], BACKGROUND) << s[0] << " " << y;
    EXPECT_EQ(canvas.image.SetOffset(0, 1 + s[1])[0], COLOR);
  }
}

TEST(EdgeTablePath, GradientsOfAPlane) {
  Canvas canvas(16, 16);
  FXPGRADIENT g;
  const FXPVERTEX a = Vertex(0, 0, 0, 0, 0), b = Vertex(10, 0, 0, 20 * 65536, 10 * 65536),
                  c = Vertex(0, 10, 5 * 65536, 0, 0);
  canvas.draw.CreateFXPGradient(&g, &a, &b, &c, G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED);
  EXPECT_EQ(g.dSdx, 65536);
  EXPECT_EQ(g.dSdy, 0);
  EXPECT_EQ(g.dUdx, 0);
  EXPECT_EQ(g.dUdy, 65536 / 2);
  EXPECT_EQ(g.dVdx, 2 * 65536);
  EXPECT_EQ(g.dVdy, 0);
  EXPECT_EQ(ThreadSpanState().dVdx, 2 * 65536);
  // Collinear corners: all zero.
  const FXPVERTEX d = Vertex(20, 0, 9, 9, 9);
  canvas.draw.CreateFXPGradient(&g, &a, &b, &d, G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED);
  EXPECT_EQ(g.dSdx, 0);
  EXPECT_EQ(g.dUdy, 0);
  EXPECT_EQ(g.dVdx, 0);
  // Neither shading nor texture: the record is left alone.
  g.dSdx = 1234;
  canvas.draw.CreateFXPGradient(&g, &a, &b, &c, G3D_SHADE_NONE, G3D_FACE_WIREFRAME);
  EXPECT_EQ(g.dSdx, 1234);
}

TEST(EdgeTablePath, FillersFollowThePlaneGradients) {
  Canvas canvas(16, 6);
  // Shade one level per pixel to the right; texture u one texel per pixel, v one per line.
  const FXPVERTEX a = Vertex(0, 0, 0, 0, 0), b = Vertex(7, 0, 7 * 65536, 0, 7 * 65536),
                  c = Vertex(0, 5, 0, 5 * 65536, 0);
  canvas.draw.TestDrawTriangle2(&a, &b, &c, &canvas.tables.texture, 0, COLOR, G3D_SHADE_GOURAUD,
                                G3D_FACE_SOLID, nullptr, &canvas.tables.shade, nullptr);
  for (int x = 0; x <= 7; ++x)
    EXPECT_EQ(canvas.image.SetOffset(x, 0)[0], ShadeEntry(x, COLOR)) << x;
  canvas.image.Clear(BACKGROUND);
  canvas.draw.TestDrawTriangle2(&a, &b, &c, &canvas.tables.texture, 0, COLOR, G3D_SHADE_NONE,
                                G3D_FACE_TEXTURED, nullptr, &canvas.tables.shade, nullptr);
  for (int y = 0; y <= 5; ++y) {
    const int last = 7 - (7 * y + 4) / 5; // roughly where the slanted edge is
    for (int x = 0; x < last; ++x)
      EXPECT_EQ(canvas.image.SetOffset(x, y)[0], Texel(x, y)) << x << "," << y;
  }
  // Shade levels past the table read its last row.
  const FXPVERTEX p = Vertex(0, 0, 0, 0, 0), q = Vertex(12, 0, 0, 0, 12 * 65536), r = Vertex(0, 3, 0, 0, 0);
  canvas.image.Clear(BACKGROUND);
  canvas.draw.TestDrawTriangle2(&p, &q, &r, nullptr, 0, COLOR, G3D_SHADE_GOURAUD, G3D_FACE_SOLID, nullptr,
                                &canvas.tables.shade, nullptr);
  for (int x = 0; x <= 12; ++x)
    EXPECT_EQ(canvas.image.SetOffset(x, 0)[0], ShadeEntry(std::min(x, 7), COLOR)) << x;
}

TEST(EdgeTablePath, FunctionTablePairs) {
  G3DDRAW draw;
  EXPECT_EQ(G3DDRAW::functionTable[G3D_SHADE_GOURAUD][G3D_FACE_SOLID][0].edge, &EdgeGouraud);
  EXPECT_EQ(G3DDRAW::functionTable[G3D_SHADE_GOURAUD][G3D_FACE_SOLID][3].fill, &FillGouraud);
  EXPECT_EQ(G3DDRAW::functionTable[G3D_SHADE_NONE][G3D_FACE_TEXTURED][0].fill, &FillTexture);
  EXPECT_EQ(G3DDRAW::functionTable[G3D_SHADE_FLAT][G3D_FACE_TEXTURED][0].fill, &FillFlat);
  EXPECT_EQ(G3DDRAW::functionTable[G3D_SHADE_GOURAUD][G3D_FACE_TEXTURED][0].edge, &EdgeFlat);
  EXPECT_EQ(G3DDRAW::reciprocalTable[0], 0.0f);
  EXPECT_EQ(G3DDRAW::reciprocalTable[1], 1.0f);
  EXPECT_EQ(G3DDRAW::reciprocalTable[RECIPROCAL_COUNT - 1], 1.0f / 29999.0f);
}
