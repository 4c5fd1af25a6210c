// The direct path's whole-triangle drawing against its definition: the
// triangle sorted, then its sections drawn one by one by the section routines
// through the span state. Random triangles of every size down to one pixel
// and none, clipped by the viewport and by bands, through every routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "raster/span_vector.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"
#include "tests/raster/rasterfixture.h"
#include "tests/support/xorshift.h"

using namespace rasterfixture;

namespace {

constexpr int W = 48, H = 40;

struct Mode {
  const char* name;
  int shadeMode, faceMode;
  bool blend, haze;
  SpanSource source;
  SpanTreatment treatment;
};

const Mode MODES[] = {
    {"Flat", G3D_SHADE_NONE, G3D_FACE_SOLID, false, false, SpanSource::Flat, SpanTreatment::None},
    {"Gouraud", G3D_SHADE_GOURAUD, G3D_FACE_SOLID, false, false, SpanSource::Gouraud, SpanTreatment::None},
    {"Texture", G3D_SHADE_NONE, G3D_FACE_TEXTURED, false, false, SpanSource::Texture, SpanTreatment::None},
    {"TextureFlat", G3D_SHADE_FLAT, G3D_FACE_TEXTURED, false, false, SpanSource::TextureFlat,
     SpanTreatment::None},
    {"TextureGouraud", G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED, false, false, SpanSource::TextureGouraud,
     SpanTreatment::None},
    {"FlatBlend", G3D_SHADE_NONE, G3D_FACE_SOLID, true, false, SpanSource::Flat, SpanTreatment::Blend},
    {"GouraudBlend", G3D_SHADE_GOURAUD, G3D_FACE_SOLID, true, false, SpanSource::Gouraud,
     SpanTreatment::Blend},
    {"TextureBlend", G3D_SHADE_NONE, G3D_FACE_TEXTURED, true, false, SpanSource::Texture,
     SpanTreatment::Blend},
    {"TextureFlatBlend", G3D_SHADE_FLAT, G3D_FACE_TEXTURED, true, false, SpanSource::TextureFlat,
     SpanTreatment::Blend},
    {"TextureGouraudBlend", G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED, true, false, SpanSource::TextureGouraud,
     SpanTreatment::Blend},
    {"FlatHaze", G3D_SHADE_NONE, G3D_FACE_SOLID, false, true, SpanSource::Flat, SpanTreatment::Haze},
    {"GouraudHaze", G3D_SHADE_GOURAUD, G3D_FACE_SOLID, false, true, SpanSource::Gouraud, SpanTreatment::Haze},
    {"TextureHaze", G3D_SHADE_NONE, G3D_FACE_TEXTURED, false, true, SpanSource::Texture, SpanTreatment::Haze},
    {"TextureFlatHaze", G3D_SHADE_FLAT, G3D_FACE_TEXTURED, false, true, SpanSource::TextureFlat,
     SpanTreatment::Haze},
    {"TextureGouraudHaze", G3D_SHADE_GOURAUD, G3D_FACE_TEXTURED, false, true, SpanSource::TextureGouraud,
     SpanTreatment::Haze},
};

constexpr int COLOR = 40;
constexpr int32_t FLAT_SHADE = 3 * 65536 + 100;

struct Rng {
  XORSHIFT bits;
  uint32_t Next() { return bits.Next(); }
  int32_t In(int32_t low, int32_t high) { return low + static_cast<int32_t>(Next() % (high - low + 1)); }
};

// Where a test draws: the viewport and the band of rows.
struct Target {
  RECTANGLE viewPort;
  int32_t bandTop, bandBottom;
};

const Target TARGETS[] = {
    {{0, 0, W - 1, H - 1}, INT32_MIN, INT32_MAX},
    {{5, 4, 40, 33}, INT32_MIN, INT32_MAX},
    {{0, 0, W - 1, H - 1}, 11, 23},
    {{3, 2, 44, 37}, 2, 2},
};

void Pattern(IMAGE& image) {
  for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
    image.GetBuffer()[i] = static_cast<uint8_t>((i * 7 + 3) & 255);
}

// One edge of a section, as the direct path starts it: the values the
// routine steps (a flat-shaded texture keeps its one level in leftShade).
struct EdgeStarter {
  bool textured, gouraud, hazed;
  void operator()(SpanState& st, bool left, const FXPVERTEX* from, const FXPVERTEX* to, int32_t rows) const {
    auto set = [&](int32_t& value, int32_t& step, int32_t a, int32_t b) {
      step = rows <= 0 ? 0 : EdgeStep(a, b, G3DDRAW::reciprocalTable, rows);
      value = a;
    };
    set(left ? st.leftX : st.rightX, left ? st.leftStepX : st.rightStepX, from->x, to->x);
    if (textured) {
      set(left ? st.leftU : st.rightU, left ? st.leftStepU : st.rightStepU, from->u, to->u);
      set(left ? st.leftV : st.rightV, left ? st.leftStepV : st.rightStepV, from->v, to->v);
    }
    if (gouraud)
      set(left ? st.leftShade : st.rightShade, left ? st.leftStepShade : st.rightStepShade, from->shade,
          to->shade);
    if (hazed)
      set(left ? st.leftHaze : st.rightHaze, left ? st.leftStepHaze : st.rightStepHaze, from->haze, to->haze);
  }
};

struct Canvas {
  IMAGE image;
  G3DDRAW draw;
  explicit Canvas(const Target& t, int w = W, int h = H) {
    image.Create(1, w, h);
    Pattern(image);
    draw.SetDestination(&image);
    draw.SetViewPort(t.viewPort.left, t.viewPort.top, t.viewPort.right, t.viewPort.bottom);
    draw.SetBand(t.bandTop, t.bandBottom);
  }
  void Draw(const Mode& m, Tables& tables, const FXPVERTEX* v, int color = COLOR) {
    draw.hazing = m.haze ? 1 : 0;
    draw.TestDrawTriangle(&v[0], &v[1], &v[2], &tables.texture, FLAT_SHADE, color, m.shadeMode, m.faceMode,
                          m.blend ? &tables.blend : nullptr, &tables.shade, m.haze ? &tables.haze : nullptr);
  }
};

// The definition: the draw path's set-up for the triangle's tables (drawn
// once off the target so that nothing is written), then its sections one
// by one through the section routine.
void DrawBySections(Canvas& c, const Target& t, const Mode& m, Tables& tables, const FXPVERTEX* v,
                    int color = COLOR) {
  const int w = c.image.GetWidth(), h = c.image.GetHeight();
  const FXPVERTEX away[3] = {Vertex(0, h + 50), Vertex(5, h + 52), Vertex(2, h + 55)};
  c.Draw(m, tables, away, color);
  const int32_t rowTop = std::max(t.viewPort.top, t.bandTop);
  const int32_t rowBottom = std::min(t.viewPort.bottom, t.bandBottom);
  SORTEDPOLY sorted;
  if (c.draw.SortPolyHorz(&v[0], &v[1], &v[2], &sorted) == 0)
    return;
  SpanState& st = ThreadSpanState();
  int colour = color;
  if (m.shadeMode == G3D_SHADE_FLAT)
    colour = tables.shade
                 .GetTable()[std::clamp(FLAT_SHADE >> 16, 0, tables.shade.GetNumLevels() - 1) * 256 + color];
  const uint32_t word = static_cast<uint32_t>(colour) * 0x01010101u;
  const int32_t minColumn = std::min({v[0].x >> 16, v[1].x >> 16, v[2].x >> 16});
  const int32_t maxColumn = std::max({v[0].x >> 16, v[1].x >> 16, v[2].x >> 16});
  const int32_t clip = minColumn <= t.viewPort.left || maxColumn > t.viewPort.right ? 1 : 0;
  const SPANROUTINE routine = SpanRoutineOf(m.source, m.treatment);
  const EdgeStarter StartEdge{m.faceMode == G3D_FACE_TEXTURED, m.shadeMode == G3D_SHADE_GOURAUD,
                              m.treatment == SpanTreatment::Haze};
  const FXPVERTEX *top = sorted.top, *bottom = sorted.bottom, *middle = sorted.middle;
  st.rowStep = w;
  st.row = c.image.GetBuffer() + w * top->y;
  int32_t skip = top->y < rowTop ? rowTop - top->y : 0;
  if (sorted.polyCase == SORTEDPOLY_ONE_ROW) {
    StartEdge(st, true, sorted.left, sorted.left, 0);
    StartEdge(st, false, sorted.right, sorted.right, 0);
    routine(word, 1, 0, clip);
    return;
  }
  if (sorted.polyCase != SORTEDPOLY_GENERAL) {
    const int32_t lines = bottom->y > rowBottom ? rowBottom - top->y + 1 : sorted.height;
    if (sorted.polyCase == SORTEDPOLY_FLAT_TOP) {
      StartEdge(st, true, sorted.left, bottom, bottom->y - sorted.left->y);
      StartEdge(st, false, sorted.right, bottom, bottom->y - sorted.right->y);
    } else {
      StartEdge(st, true, top, sorted.left, sorted.left->y - top->y);
      StartEdge(st, false, top, sorted.right, sorted.right->y - top->y);
    }
    routine(word, lines, skip, clip);
    return;
  }
  const bool longLeft = sorted.left == &c.draw.splitVertex;
  StartEdge(st, longLeft, top, bottom, bottom->y - top->y);
  StartEdge(st, !longLeft, top, middle, middle->y - top->y);
  int32_t lines = middle->y > rowBottom ? rowBottom - top->y + 1 : middle->y - top->y;
  if (skip <= lines) {
    routine(word, lines, skip, clip);
    skip = 0;
  } else {
    skip -= lines;
    routine(word, lines, lines, clip);
  }
  StartEdge(st, !longLeft, middle, bottom, bottom->y - middle->y);
  lines = bottom->y > rowBottom ? rowBottom - middle->y + 1 : bottom->y - middle->y + 1;
  routine(word, lines, skip, clip);
}

// A random corner: mostly near the target, some beyond its sides; values
// that run past the tables' rows, and a few fractional columns.
FXPVERTEX Corner(Rng& rng, int32_t cx, int32_t cy, int32_t reach) {
  FXPVERTEX p;
  p.x = rng.In(cx - reach, cx + reach) * 65536;
  if (rng.Next() % 8 == 0)
    p.x += rng.In(0, 65535);
  p.y = rng.In(cy - reach, cy + reach);
  p.u = rng.In(-300 * 65536, 300 * 65536);
  p.v = rng.In(-300 * 65536, 300 * 65536);
  p.shade = rng.In(-2 * 65536, 10 * 65536);
  p.haze = rng.In(-2 * 65536, 10 * 65536);
  return p;
}

// Triangles of a kind: tiny ones (a pixel or a few, many with no pixel),
// small, large and off the target, and shapes with shared rows or columns.
std::vector<std::vector<FXPVERTEX>> Triangles(uint32_t seed, int32_t rowTop, int32_t rowBottom) {
  Rng rng{seed};
  std::vector<std::vector<FXPVERTEX>> all;
  for (int i = 0; i < 400; ++i) {
    const int32_t reach = i % 4 == 0 ? 1 : i % 4 == 1 ? 3 : i % 4 == 2 ? 9 : 40;
    const int32_t cx = rng.In(-4, W + 3), cy = rng.In(-4, H + 3);
    std::vector<FXPVERTEX> t = {Corner(rng, cx, cy, reach), Corner(rng, cx, cy, reach),
                                Corner(rng, cx, cy, reach)};
    switch (rng.Next() % 6) {
    case 0: // a shared row
      t[1].y = t[0].y;
      break;
    case 1: // a shared column
      t[2].x = t[0].x;
      break;
    case 2: // a point, or a line
      t[1].x = t[0].x, t[1].y = t[0].y;
      break;
    default:
      break;
    }
    all.push_back(t);
  }
  // Corners on the rows next to the first and last drawn.
  for (const int32_t r : {rowTop - 1, rowTop, rowTop + 1, rowBottom - 1, rowBottom, rowBottom + 1}) {
    for (int i = 0; i < 6; ++i) {
      FXPVERTEX a = Corner(rng, W / 2, r, 20), b = Corner(rng, W / 2, r, 20), c = Corner(rng, W / 2, r, 20);
      a.y = r - rng.In(0, 3);
      b.y = r;
      c.y = r + rng.In(0, 3);
      all.push_back({a, b, c});
      all.push_back({c, a, b});
    }
  }
  // Slivers a pixel or two wide and at most four rows high across those
  // rows, whose lines draw or not by a single column.
  for (const int32_t r : {rowTop, rowTop + 1, rowBottom, rowBottom + 1}) {
    for (int i = 0; i < 24; ++i) {
      const int32_t x = rng.In(-2, W + 1), up = rng.In(1, 3);
      FXPVERTEX a = Corner(rng, x, r, 0), b = Corner(rng, x, r, 1), c = Corner(rng, x, r, 1);
      a.y = r - up;
      b.y = r - up + rng.In(0, up);
      c.y = r - up + rng.In(up, 3);
      all.push_back({a, b, c});
    }
  }
  // Corners far out, still inside the direct path's range (8192 beyond the viewport).
  all.push_back({Vertex(-8100, 3), Vertex(8100, 20), Vertex(10, H - 2)});
  all.push_back({Vertex(W / 2, -8100), Vertex(W - 3, 8100), Vertex(-8000, 7)});
  return all;
}

} // namespace

TEST(DirectTriangles, WholeTrianglesWriteWhatTheSectionRoutinesWrite) {
  Tables tables(8, 6, 1);
  const bool wideBefore = spanvector::EnableWideSpans(true);
  for (const bool wide : {true, false}) {
    spanvector::EnableWideSpans(wide);
    for (const Mode& m : MODES) {
      for (size_t k = 0; k < std::size(TARGETS); ++k) {
        const Target& t = TARGETS[k];
        Canvas got(t), want(t);
        const auto triangles =
            Triangles(1234u + static_cast<uint32_t>(k), std::max(t.viewPort.top, std::max(t.bandTop, 0)),
                      std::min(t.viewPort.bottom, std::min(t.bandBottom, H - 1)));
        for (size_t i = 0; i < triangles.size(); ++i) {
          SCOPED_TRACE(std::string(m.name) + " target " + std::to_string(k) + " triangle " +
                       std::to_string(i) + (wide ? " wide" : " portable"));
          got.Draw(m, tables, triangles[i].data());
          DrawBySections(want, t, m, tables, triangles[i].data());
          ASSERT_EQ(Pixels(got.image), Pixels(want.image));
        }
      }
    }
  }
  spanvector::EnableWideSpans(wideBefore);
}

// Large Gouraud triangles take the wide loop as a whole, where the section
// routines choose per section: the bytes are the same.
TEST(DirectTriangles, LargeGouraudTrianglesMatchTheSectionRoutines) {
  constexpr int w = 160, h = 120;
  Tables tables(200, 6, 1);
  const Target t = {{0, 0, w - 1, h - 1}, INT32_MIN, INT32_MAX};
  Canvas got(t, w, h), want(t, w, h);
  const Mode& m = MODES[1];
  Rng rng{99};
  for (int i = 0; i < 60; ++i) {
    FXPVERTEX v[3];
    for (FXPVERTEX& p : v) {
      p = Vertex(rng.In(-10, w + 10), rng.In(-10, h + 10));
      p.shade = rng.In(0, 199 * 65536);
    }
    SCOPED_TRACE(i);
    got.Draw(m, tables, v);
    DrawBySections(want, t, m, tables, v);
    ASSERT_EQ(Pixels(got.image), Pixels(want.image));
  }
}

// Gouraud triangles of a few hundred pixels take the wide loop too, their
// column filled once from their corners' levels: short spans of every
// length, level windows of every size and wider than the column's, levels
// rising and falling, past either end of the table, and clipped starts, in
// colours that change from one triangle to the next (so that a column
// entry left from the last triangle shows), against the portable loop.
TEST(DirectTriangles, MediumGouraudTrianglesMatchThePortableLoop) {
  constexpr int w = 64, h = 48;
  constexpr int32_t L = 65536;
  struct Case {
    const char* what;
    int x[3], y[3];
    int32_t shade[3];
    int levels; // rows of the shade table
    int color = 7;
  };
  const Case cases[] = {
      {"levels rising, window under 64", {10, 40, 22}, {4, 12, 30}, {10 * L, 60 * L + 777, 35 * L}, 256, 0},
      {"corners just under a level's end",
       {5, 45, 25},
       {3, 9, 39},
       {20 * L + 65535, 90 * L + 65535, 50 * L + 65535},
       256,
       255},
      {"corners at a level's start", {7, 47, 15}, {4, 16, 44}, {20 * L, 60 * L, 90 * L}, 256, 2},
      {"levels falling, window of 64 to 128", {30, 5, 50}, {2, 20, 36}, {120 * L, 5 * L, 60 * L + 9}, 256},
      {"window wider than 128 levels", {2, 60, 30}, {3, 9, 44}, {250 * L + 65535, 0, 140 * L}, 256},
      {"one level throughout", {8, 44, 20}, {6, 10, 40}, {77 * L + 10, 77 * L + 60000, 77 * L}, 256},
      {"the table's top row reached", {12, 50, 30}, {1, 14, 35}, {200 * L, 255 * L + 65535, 230 * L}, 256},
      {"corners beyond both ends of the table", {4, 58, 28}, {5, 18, 42}, {-40 * L, 300 * L, 128 * L}, 256},
      {"a corner just below the table", {9, 41, 20}, {2, 8, 30}, {-1, 30 * L, 12 * L}, 256},
      {"more rows than the column holds", {3, 61, 33}, {4, 16, 46}, {10 * L, 299 * L, 200 * L}, 300},
      {"a short table", {6, 36, 18}, {3, 11, 33}, {31 * L + 500, 0, 20 * L}, 32},
      {"clipped start, crossing the left edge", {-20, 30, 5}, {3, 15, 40}, {0, 255 * L, 90 * L}, 256},
      {"clipped at the right and the bottom", {40, 80, 55}, {20, 30, 60}, {255 * L, 3 * L, 100 * L}, 256},
      {"steep levels on a narrow triangle", {20, 28, 23}, {0, 5, 47}, {0, 255 * L, 128 * L}, 256},
      {"just large enough for the wide loop", {10, 26, 10}, {10, 10, 26}, {0, 100 * L, 200 * L}, 256},
      {"just too small for it", {10, 25, 10}, {10, 10, 25}, {0, 100 * L, 200 * L}, 256},
      // Lines whose shade ends lie up to 2^32 apart: steps near the 32-bit limits.
      {"shades at the limits of 32 bits", {10, 40, 22}, {4, 12, 30}, {INT32_MIN, INT32_MAX, 0}, 256},
  };
  const Target targets[] = {
      {{0, 0, w - 1, h - 1}, INT32_MIN, INT32_MAX},
      {{6, 5, 57, 42}, INT32_MIN, INT32_MAX},
      {{0, 0, w - 1, h - 1}, 9, 30},
  };
  const Mode& m = MODES[1];
  const bool wideBefore = spanvector::EnableWideSpans(true);
  for (const int levels : {256, 300, 32}) {
    Tables tables(levels, 6, 1);
    std::vector<Case> all;
    for (const Case& c : cases)
      if (c.levels == levels)
        all.push_back(c);
    // Random triangles of 4 to 40 pixels across, so that spans of every
    // length from 1 on meet every level window.
    Rng rng{static_cast<uint32_t>(1234 + levels)};
    for (int i = 0; i < 150; ++i) {
      Case c{"random", {}, {}, {}, levels, rng.In(0, 255)};
      const int size = rng.In(4, 40), x0 = rng.In(-8, w - 4), y0 = rng.In(-8, h - 4);
      for (int k = 0; k < 3; ++k) {
        c.x[k] = x0 + rng.In(0, size);
        c.y[k] = y0 + rng.In(0, size);
        c.shade[k] = rng.In(-20 * L, (levels + 20) * L);
      }
      all.push_back(c);
    }
    for (const Target& t : targets) {
      Canvas got(t, w, h), want(t, w, h);
      for (const Case& c : all) {
        FXPVERTEX v[3];
        for (int k = 0; k < 3; ++k) {
          v[k] = Vertex(c.x[k], c.y[k]);
          v[k].shade = c.shade[k];
        }
        SCOPED_TRACE(std::string(c.what) + " levels=" + std::to_string(levels) + " viewport left=" +
                     std::to_string(t.viewPort.left) + " band top=" + std::to_string(t.bandTop));
        spanvector::EnableWideSpans(true);
        got.Draw(m, tables, v, c.color);
        spanvector::EnableWideSpans(false);
        DrawBySections(want, t, m, tables, v, c.color);
        ASSERT_EQ(Pixels(got.image), Pixels(want.image));
      }
    }
  }
  spanvector::EnableWideSpans(wideBefore);
}

// Solid triangles of a few thousand pixels on take the wide routine, whose
// runs of 64 pixels and more are filled by whole aligned lines: against the
// portable loop, spans starting and ending at every column of a line, one
// pixel wide, clipped at every side and by bands, corners far out.
TEST(DirectTriangles, LargeFlatTrianglesMatchThePortableLoop) {
  constexpr int w = 320, h = 200;
  Tables tables(8, 6, 1);
  const Target targets[] = {
      {{0, 0, w - 1, h - 1}, INT32_MIN, INT32_MAX},
      {{7, 5, 300, 190}, INT32_MIN, INT32_MAX},
      {{1, 0, 318, h - 1}, 37, 141},
  };
  std::vector<std::vector<FXPVERTEX>> all = {
      // The screen as two triangles, and a column and a row a pixel wide.
      {Vertex(0, 0), Vertex(w, 0), Vertex(0, h)},
      {Vertex(w, 0), Vertex(w, h), Vertex(0, h)},
      {Vertex(100, -5), Vertex(100, h + 5), Vertex(101, h + 5)},
      {Vertex(-5, 60), Vertex(w + 5, 60), Vertex(w + 5, 61)},
      // Corners far beyond every side (the direct path's range).
      {Vertex(-8100, 3), Vertex(8100, 20), Vertex(10, h - 2)},
      {Vertex(w / 2, -8100), Vertex(w - 3, 8100), Vertex(-8000, 7)},
  };
  Rng rng{4321};
  for (int i = 0; i < 300; ++i) {
    const int32_t reach = i % 3 == 0 ? 60 : i % 3 == 1 ? 150 : 400;
    const int32_t cx = rng.In(0, w), cy = rng.In(0, h);
    std::vector<FXPVERTEX> t;
    for (int k = 0; k < 3; ++k) {
      FXPVERTEX p = Vertex(rng.In(cx - reach, cx + reach), rng.In(cy - reach, cy + reach));
      if (rng.Next() % 2 == 0)
        p.x += rng.In(0, 65535);
      t.push_back(p);
    }
    all.push_back(t);
  }
  const Mode& m = MODES[0];
  const bool wideBefore = spanvector::EnableWideSpans(true);
  for (const Target& t : targets) {
    Canvas got(t, w, h), want(t, w, h);
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE("triangle " + std::to_string(i) + " viewport left=" + std::to_string(t.viewPort.left) +
                   " band top=" + std::to_string(t.bandTop));
      const int color = static_cast<int>(i * 37 % 256);
      spanvector::EnableWideSpans(true);
      got.Draw(m, tables, all[i].data(), color);
      spanvector::EnableWideSpans(false);
      DrawBySections(want, t, m, tables, all[i].data(), color);
      ASSERT_EQ(Pixels(got.image), Pixels(want.image));
    }
  }
  spanvector::EnableWideSpans(wideBefore);
}

// Within a frame's shapes the direct path keeps what it worked out from the
// destination, the tables, the texture and the modes while the next triangle
// asks for the same ones. Triangles drawn there, their modes, tables,
// textures, colours and shades changing at random from one to the next (two
// of each table, with different entries and rows; textures usable and not;
// none), write what the same triangles write drawn one by one outside, where
// everything is worked out afresh: on every target, and for corners beyond
// the 16.16 range too.
TEST(DirectTriangles, KeptSetUpWritesWhatTheSetUpAfreshWrites) {
  Tables a(8, 6, 1), b(5, 9, 2);
  for (uint8_t* e = b.shade.GetTable(); e != b.shade.GetTable() + 5 * 256; ++e)
    *e ^= 0x5A;
  for (uint8_t* e = b.haze.GetTable(); e != b.haze.GetTable() + 9 * 256; ++e)
    *e ^= 0x3C;
  for (uint8_t* e = b.texture.GetBuffer(); e != b.texture.GetBuffer() + 256 * 256; ++e)
    *e = static_cast<uint8_t>(*e * 3 + 1);
  IMAGE narrow; // not a texture the spans can index
  narrow.Create(1, 128, 256);
  COLORTABLE noRows;
  IMAGE* const textures[] = {&a.texture, &b.texture, nullptr, &narrow};
  COLORTABLE* const shades[] = {&a.shade, &b.shade, nullptr, &noRows};
  COLORTABLE* const hazes[] = {&a.haze, &b.haze, nullptr};
  COLORTABLE* const blends[] = {&a.blend, &b.blend};
  const bool wideBefore = spanvector::EnableWideSpans(true);
  for (const bool wide : {true, false}) {
    spanvector::EnableWideSpans(wide);
    for (size_t k = 0; k < std::size(TARGETS); ++k) {
      const Target& t = TARGETS[k];
      auto triangles =
          Triangles(777u + static_cast<uint32_t>(k), std::max(t.viewPort.top, std::max(t.bandTop, 0)),
                    std::min(t.viewPort.bottom, std::min(t.bandBottom, H - 1)));
      triangles.push_back({Vertex(-9000, 3), Vertex(30, 20), Vertex(10, H - 2)});
      triangles.push_back({Vertex(W / 2, 2), Vertex(W - 3, 30000), Vertex(4, 7)});
      Canvas kept(t), afresh(t);
      kept.draw.BeginShapes();
      Rng rng{31u + static_cast<uint32_t>(k)};
      for (size_t i = 0; i < triangles.size(); ++i) {
        // Runs of triangles asking for the same, as a mesh's do, between changes.
        const Mode& m = MODES[rng.Next() % std::size(MODES)];
        IMAGE* texture = textures[rng.Next() % std::size(textures)];
        COLORTABLE* shade = shades[rng.Next() % std::size(shades)];
        COLORTABLE* haze = m.haze ? hazes[rng.Next() % std::size(hazes)] : nullptr;
        COLORTABLE* blend = m.blend ? blends[rng.Next() % std::size(blends)] : nullptr;
        const int hazing = m.haze ? 1 + static_cast<int>(rng.Next() % 3) : 0;
        const int run = 1 + static_cast<int>(rng.Next() % 4);
        for (int r = 0; r < run && i < triangles.size(); ++r, ++i) {
          const int color = rng.In(0, 255);
          const int32_t flatShade = rng.In(-2 * 65536, 12 * 65536);
          const FXPVERTEX* v = triangles[i].data();
          SCOPED_TRACE(std::string(m.name) + " target " + std::to_string(k) + " triangle " +
                       std::to_string(i) + (wide ? " wide" : " portable"));
          for (Canvas* c : {&kept, &afresh}) {
            c->draw.hazing = hazing;
            c->draw.TestDrawTriangle(&v[0], &v[1], &v[2], texture, flatShade, color, m.shadeMode, m.faceMode,
                                     blend, shade, haze);
          }
          ASSERT_EQ(Pixels(kept.image), Pixels(afresh.image));
        }
        --i;
      }
      kept.draw.EndShapes();
    }
  }
  spanvector::EnableWideSpans(wideBefore);
}

// Within a frame's shapes the wide Gouraud triangles keep each colour's
// column of shade entries from one triangle to the next. Frames of large
// triangles in a few colours, their level ranges growing and moving past
// either end of the table, their shade tables switching between three (two
// of 256 rows with different entries, one of 32), and one table's entries
// changed in place between frames: every triangle writes what it writes
// drawn alone outside a frame, on every target.
TEST(DirectTriangles, GouraudColumnsKeptWithinAFrameAreTheTablesEntries) {
  constexpr int w = 64, h = 48;
  constexpr int32_t L = 65536;
  Tables a(256, 6, 1), b(256, 6, 1), c(32, 6, 1);
  for (uint8_t* e = b.shade.GetTable(); e != b.shade.GetTable() + 256 * 256; ++e)
    *e ^= 0x5A;
  Tables* const tables[] = {&a, &b, &c};
  const int colors[] = {5, 77, 250};
  const Target targets[] = {
      {{0, 0, w - 1, h - 1}, INT32_MIN, INT32_MAX},
      {{6, 5, 57, 42}, INT32_MIN, INT32_MAX},
      {{0, 0, w - 1, h - 1}, 9, 30},
  };
  const Mode& m = MODES[1];
  const bool wideBefore = spanvector::EnableWideSpans(true);
  for (const bool wide : {true, false}) {
    spanvector::EnableWideSpans(wide);
    for (size_t k = 0; k < std::size(targets); ++k) {
      const Target& t = targets[k];
      Canvas kept(t, w, h), afresh(t, w, h);
      Rng rng{555u + static_cast<uint32_t>(k)};
      for (int frame = 0; frame < 3; ++frame) {
        kept.draw.BeginShapes();
        // Runs of triangles on one table, as a mesh's are; the first on the
        // table whose entries changed since the last frame.
        Tables* table = &a;
        for (int i = 0, run = 0; i < 90; ++i, --run) {
          if (run == 0) {
            if (i > 0)
              table = tables[rng.Next() % std::size(tables)];
            run = rng.In(4, 12);
          }
          const int color = colors[rng.Next() % std::size(colors)];
          const int levels = table->shade.GetNumLevels();
          FXPVERTEX v[3];
          const int size = rng.In(12, 48), x0 = rng.In(-10, w - 8), y0 = rng.In(-10, h - 8);
          for (FXPVERTEX& p : v) {
            p = Vertex(x0 + rng.In(0, size), y0 + rng.In(0, size));
            // Ranges that start narrow and widen over the frame.
            const int32_t centre = rng.In(0, levels), spread = (i + 1) * levels / 60;
            const int32_t level = std::clamp(centre + rng.In(-spread, spread), -20, levels + 20);
            p.shade = level * L + rng.In(0, L - 1);
          }
          SCOPED_TRACE("frame " + std::to_string(frame) + " triangle " + std::to_string(i) + " target " +
                       std::to_string(k) + " levels " + std::to_string(levels) +
                       (wide ? " wide" : " portable"));
          kept.Draw(m, *table, v, color);
          afresh.Draw(m, *table, v, color);
          ASSERT_EQ(Pixels(kept.image), Pixels(afresh.image));
        }
        kept.draw.EndShapes();
        // The same table, other entries, for the next frame.
        for (uint8_t* e = a.shade.GetTable(); e != a.shade.GetTable() + 256 * 256; ++e)
          *e = static_cast<uint8_t>(*e * 5 + 3);
      }
    }
  }
  spanvector::EnableWideSpans(wideBefore);
}

// Within a frame's shapes the wide textured spans whose texels run down a
// texture column read them from the texture turned across, once the frame's
// such spans have covered enough pixels. Frames of triangles whose texels
// run down columns (u stepping by less than a texel over a span, v by one or
// more a pixel, up and down, wrapping), in every mode that reads texels,
// their two textures switching in runs, one texture's texels changed in
// place between frames: every triangle writes what it writes drawn alone
// outside a frame, on every target.
TEST(DirectTriangles, TexelsDownColumnsWithinAFrameAreTheTexturesTexels) {
  constexpr int w = 160, h = 100;
  constexpr int32_t L = 65536;
  Tables a(8, 6, 1), b(8, 6, 1);
  for (uint8_t* e = b.texture.GetBuffer(); e != b.texture.GetBuffer() + 256 * 256; ++e)
    *e = static_cast<uint8_t>(*e * 3 + 1);
  Tables* const tables[] = {&a, &b};
  const Target targets[] = {
      {{0, 0, w - 1, h - 1}, INT32_MIN, INT32_MAX},
      {{7, 5, 150, 90}, INT32_MIN, INT32_MAX},
      {{0, 0, w - 1, h - 1}, 9, 70},
  };
  const bool wideBefore = spanvector::EnableWideSpans(true);
  for (const bool wide : {true, false}) {
    spanvector::EnableWideSpans(wide);
    for (size_t k = 0; k < std::size(targets); ++k) {
      const Target& t = targets[k];
      Canvas kept(t, w, h), afresh(t, w, h);
      Rng rng{99u + static_cast<uint32_t>(k)};
      for (int frame = 0; frame < 3; ++frame) {
        kept.draw.BeginShapes();
        // Runs of triangles in one mode on one texture, as a mesh's are,
        // long enough for the texture to be turned; the first on the texture
        // whose texels changed since the last frame.
        Tables* table = &a;
        const Mode* m = &MODES[2];
        for (int i = 0, run = 0; i < 160; ++i, --run) {
          if (run == 0) {
            if (i > 0) {
              table = tables[rng.Next() % std::size(tables)];
              m = &MODES[rng.Next() % std::size(MODES)];
            }
            run = 40;
          }
          const int size = rng.In(50, 160), x0 = rng.In(-20, w - 30), y0 = rng.In(-20, h - 30);
          // u moves by at most a texel and a half across the triangle, v by
          // one to three texels a pixel, either way, from anywhere.
          const int32_t u0 = rng.In(0, 255 * L), v0 = rng.In(0, 255 * L);
          const int32_t uStep = rng.In(-L / 64, L / 64), vStep = rng.In(1, 3) * L * (rng.Next() % 2 ? 1 : -1);
          FXPVERTEX v[3];
          for (FXPVERTEX& p : v) {
            const int x = rng.In(0, size), y = rng.In(0, size);
            p = Vertex(x0 + x, y0 + y, u0 + uStep * x + y * L / 3, v0 + vStep * x, rng.In(0, 7 * L),
                       rng.In(0, 5 * L));
          }
          SCOPED_TRACE(std::string(m->name) + " frame " + std::to_string(frame) + " triangle " +
                       std::to_string(i) + " target " + std::to_string(k) + (wide ? " wide" : " portable"));
          for (Canvas* c : {&kept, &afresh}) {
            c->draw.hazing = m->haze ? 1 : 0;
            c->draw.TestDrawTriangle(&v[0], &v[1], &v[2], &table->texture, FLAT_SHADE, COLOR, m->shadeMode,
                                     m->faceMode, m->blend ? &table->blend : nullptr, &table->shade,
                                     m->haze ? &table->haze : nullptr);
          }
          ASSERT_EQ(Pixels(kept.image), Pixels(afresh.image));
        }
        kept.draw.EndShapes();
        // The same texture, other texels, for the next frame.
        for (uint8_t* e = a.texture.GetBuffer(); e != a.texture.GetBuffer() + 256 * 256; ++e)
          *e = static_cast<uint8_t>(*e * 5 + 7);
      }
    }
  }
  spanvector::EnableWideSpans(wideBefore);
}

// The kept set-up follows the viewport, the band and the destination when
// they change within a frame's shapes: triangles drawn while they change at
// random write what the same triangles write drawn outside, afresh.
TEST(DirectTriangles, KeptSetUpFollowsViewportBandAndDestination) {
  Tables tables(8, 6, 1);
  IMAGE keptImages[2], afreshImages[2];
  for (IMAGE* image : {&keptImages[0], &keptImages[1], &afreshImages[0], &afreshImages[1]}) {
    image->Create(1, W, H);
    Pattern(*image);
  }
  G3DDRAW kept, afresh;
  kept.SetDestination(&keptImages[0]);
  afresh.SetDestination(&afreshImages[0]);
  kept.BeginShapes();
  const auto triangles = Triangles(4321u, 0, H - 1);
  Rng rng{57};
  for (size_t i = 0; i < triangles.size(); ++i) {
    if (i % 5 == 0) {
      // One of the three at a time, so that each change is seen on its own.
      const Target& t = TARGETS[rng.Next() % std::size(TARGETS)];
      const int image = static_cast<int>(rng.Next() % 2);
      const uint32_t change = rng.Next() % 3;
      for (G3DDRAW* d : {&kept, &afresh}) {
        if (change == 0)
          d->SetDestination(d == &kept ? &keptImages[image] : &afreshImages[image]);
        else if (change == 1)
          d->SetViewPort(t.viewPort.left, t.viewPort.top, t.viewPort.right, t.viewPort.bottom);
        else
          d->SetBand(t.bandTop, t.bandBottom);
      }
    }
    const Mode& m = MODES[rng.Next() % std::size(MODES)];
    const FXPVERTEX* v = triangles[i].data();
    SCOPED_TRACE(std::string(m.name) + " triangle " + std::to_string(i));
    for (G3DDRAW* d : {&kept, &afresh}) {
      d->hazing = m.haze ? 1 : 0;
      d->TestDrawTriangle(&v[0], &v[1], &v[2], &tables.texture, FLAT_SHADE, COLOR, m.shadeMode, m.faceMode,
                          m.blend ? &tables.blend : nullptr, &tables.shade, m.haze ? &tables.haze : nullptr);
    }
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(Pixels(keptImages[k]), Pixels(afreshImages[k]));
  }
  kept.EndShapes();
}
