// The fifteen direct span routines, generated from one loop: the colour source
// and the treatment are compile-time options, so every combination compiles to
// a loop that does only its own work.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "raster/fixedpoint.h"
#include "raster/span_pixels.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"

constinit thread_local SpanState threadSpanState;

namespace {

using namespace spanpixels;

// Float to int rounding to nearest (ties to even): the default rounding mode.
inline int32_t RoundNearest(float f) {
  return _mm_cvtss_si32(_mm_set_ss(f));
}

// True when both ends of a span lie on rows of a table with `levels` rows;
// values in between then do too, since a span interpolates between its ends.
inline bool LevelsInside(int32_t a, int32_t b, int32_t levels) {
  const uint32_t limit = static_cast<uint32_t>(levels);
  return static_cast<uint32_t>(a >> 16) < limit && static_cast<uint32_t>(b >> 16) < limit;
}

// Both edges at the current line, their per-line steps and the row: what a
// section loop carries from line to line, in registers while it runs.
struct Edges {
  int32_t lx = 0, rx = 0, lu = 0, ru = 0, lv = 0, rv = 0, ls = 0, rs = 0, lh = 0, rh = 0;
  int32_t dlx = 0, drx = 0, dlu = 0, dru = 0, dlv = 0, drv = 0, dls = 0, drs = 0, dlh = 0, drh = 0;
  uint8_t* row = nullptr;
};

// The edges a routine of kind K steps, from the span state.
template <class K> [[gnu::always_inline]] inline Edges EdgesOf(const SpanState& st) {
  Edges e;
  e.lx = st.leftX, e.rx = st.rightX, e.dlx = st.leftStepX, e.drx = st.rightStepX;
  if constexpr (K::textured) {
    e.lu = st.leftU, e.ru = st.rightU, e.lv = st.leftV, e.rv = st.rightV;
    e.dlu = st.leftStepU, e.dru = st.rightStepU, e.dlv = st.leftStepV, e.drv = st.rightStepV;
  }
  if constexpr (K::gouraud) {
    e.ls = st.leftShade, e.rs = st.rightShade, e.dls = st.leftStepShade, e.drs = st.rightStepShade;
  }
  if constexpr (K::hazed) {
    e.lh = st.leftHaze, e.rh = st.rightHaze, e.dlh = st.leftStepHaze, e.drh = st.rightStepHaze;
  }
  e.row = st.row;
  return e;
}

// Only the values this routine steps have moved.
template <class K> [[gnu::always_inline]] inline void StoreEdges(SpanState& st, const Edges& e) {
  st.leftX = e.lx;
  st.rightX = e.rx;
  if constexpr (K::textured) {
    st.leftU = e.lu;
    st.rightU = e.ru;
    st.leftV = e.lv;
    st.rightV = e.rv;
  }
  if constexpr (K::gouraud) {
    st.leftShade = e.ls;
    st.rightShade = e.rs;
  }
  if constexpr (K::hazed) {
    st.leftHaze = e.lh;
    st.rightHaze = e.rh;
  }
  st.row = e.row;
}

// Moves the edges and the row `skip` lines down without drawing.
template <class K> [[gnu::always_inline]] inline void Advance(Edges& e, int32_t skip, int32_t rowStep) {
  if (skip == 0)
    return;
  e.lx = fxp::Add(e.lx, fxp::Mul(e.dlx, skip));
  e.rx = fxp::Add(e.rx, fxp::Mul(e.drx, skip));
  if constexpr (K::textured) {
    e.lu = fxp::Add(e.lu, fxp::Mul(e.dlu, skip));
    e.ru = fxp::Add(e.ru, fxp::Mul(e.dru, skip));
    e.lv = fxp::Add(e.lv, fxp::Mul(e.dlv, skip));
    e.rv = fxp::Add(e.rv, fxp::Mul(e.drv, skip));
  }
  if constexpr (K::gouraud) {
    e.ls = fxp::Add(e.ls, fxp::Mul(e.dls, skip));
    e.rs = fxp::Add(e.rs, fxp::Mul(e.drs, skip));
  }
  if constexpr (K::hazed) {
    e.lh = fxp::Add(e.lh, fxp::Mul(e.dlh, skip));
    e.rh = fxp::Add(e.rh, fxp::Mul(e.drh, skip));
  }
  e.row += static_cast<std::ptrdiff_t>(rowStep) * skip;
}

// Draws `lines` lines (none when not positive) from the edges, stepping them
// and the row past each line.
template <Source S, Treatment T, bool Clip>
[[gnu::always_inline]] inline void DrawLines(Edges& e, const Pixels<S, T>& pixels, int32_t lines,
                                             int32_t rowStep, const float* recip, int32_t clipLeft,
                                             int32_t clipRight) {
  using K = Kind<S, T>;
  int32_t lx = e.lx, rx = e.rx;
  int32_t lu = e.lu, ru = e.ru, lv = e.lv, rv = e.rv;
  int32_t ls = e.ls, rs = e.rs, lh = e.lh, rh = e.rh;
  const int32_t dlx = e.dlx, drx = e.drx;
  const int32_t dlu = e.dlu, dru = e.dru, dlv = e.dlv, drv = e.drv;
  const int32_t dls = e.dls, drs = e.drs;
  const int32_t dlh = e.dlh, drh = e.drh;
  uint8_t* row = e.row;
  for (int32_t n = lines; n > 0; --n) {
    int32_t xl = lx >> 16;
    int32_t xr = rx >> 16;
    lx = fxp::Add(lx, dlx);
    rx = fxp::Add(rx, drx);
    const int32_t width = xr - xl + 1;
    int32_t skipped = 0;
    bool draw;
    if constexpr (Clip) {
      draw = xl <= clipRight && xr >= clipLeft;
      if (xl < clipLeft) {
        skipped = clipLeft - xl;
        xl = clipLeft;
      }
      xr = std::min(xr, clipRight);
      draw = draw && xr >= xl;
    } else {
      draw = width > 0;
    }
    if (draw) {
      // Widths never reach the table's end on the draw paths; the bound only
      // keeps a stray caller inside the table.
      const float r = recip[std::min(width, RECIPROCAL_COUNT - 1)];
      Span span;
      span.count = xr - xl + 1;
      if constexpr (K::textured) {
        span.du = static_cast<uint32_t>(RoundNearest(static_cast<float>(fxp::Sub(ru, lu) >> 8) * r));
        span.dv = static_cast<uint32_t>(RoundNearest(static_cast<float>(fxp::Sub(rv, lv) >> 8) * r));
        span.u = static_cast<uint32_t>(lu >> 8) + span.du * static_cast<uint32_t>(skipped);
        span.v = static_cast<uint32_t>(lv >> 8) + span.dv * static_cast<uint32_t>(skipped);
      }
      if constexpr (K::gouraud) {
        span.levelsInside = LevelsInside(ls, rs, pixels.shadeLevels);
        if constexpr (K::shade8) {
          span.ds = fxp::Div((rs >> 8) - (ls >> 8), width);
          span.s = fxp::Add(ls >> 8, fxp::Mul(span.ds, skipped));
        } else {
          span.ds = fxp::Div(static_cast<int64_t>(rs) - ls, width);
          span.s = fxp::Add(ls, fxp::Mul(span.ds, skipped));
        }
      }
      if constexpr (K::hazed) {
        span.hazeInside = LevelsInside(lh, rh, pixels.hazeLevels);
        if constexpr (K::haze8) {
          span.dh = fxp::Div((rh >> 8) - (lh >> 8), width);
          span.h = fxp::Add(lh >> 8, fxp::Mul(span.dh, skipped));
        } else {
          span.dh = fxp::Div(static_cast<int64_t>(rh) - lh, width);
          span.h = fxp::Add(lh, fxp::Mul(span.dh, skipped));
        }
      }
      pixels.Draw(row + xl, span);
    }
    row += rowStep;
    if constexpr (K::textured) {
      lu = fxp::Add(lu, dlu);
      ru = fxp::Add(ru, dru);
      lv = fxp::Add(lv, dlv);
      rv = fxp::Add(rv, drv);
    }
    if constexpr (K::gouraud) {
      ls = fxp::Add(ls, dls);
      rs = fxp::Add(rs, drs);
    }
    if constexpr (K::hazed) {
      lh = fxp::Add(lh, dlh);
      rh = fxp::Add(rh, drh);
    }
  }
  e.lx = lx, e.rx = rx, e.lu = lu, e.ru = ru, e.lv = lv, e.rv = rv;
  e.ls = ls, e.rs = rs, e.lh = lh, e.rh = rh;
  e.row = row;
}

// Wide: the section may draw its long Gouraud spans by the wide loop.
template <Source S, Treatment T, bool Clip, bool Wide>
void DrawSection(uint32_t colorWord, int32_t lines, int32_t skip) {
  using K = Kind<S, T>;
  SpanState& st = ThreadSpanState();
  Edges e = EdgesOf<K>(st);
  const int32_t rowStep = st.rowStep;
  st.lineCount = lines - skip;
  Advance<K>(e, skip, rowStep);
  if (st.lineCount > 0) {
    // The Gouraud routine's column of shade entries, in sections that may use it.
    [[maybe_unused]] LevelColumn column;
    Pixels<S, T> pixels(st, colorWord, Wide ? &column : nullptr);
    DrawLines<S, T, Clip>(e, pixels, st.lineCount, rowStep, st.reciprocals, st.clipLeft, st.clipRight);
  }
  StoreEdges<K>(st, e);
}

// Draws `lines` lines of a textured section from the edges, their spans
// worked out several at a time by the wide loops: the same values the
// line-at-a-time loop above gives.
template <Source S, Treatment T, bool Clip>
[[gnu::always_inline]] inline void DrawTexturedLines(Edges& edges, const Pixels<S, T>& pixels, int32_t lines,
                                                     int32_t rowStep, int32_t clipLeft, int32_t clipRight) {
  using K = Kind<S, T>;
  static_assert(K::textured && (!K::gouraud || K::shade8) && (!K::hazed || K::haze8));
  spanvector::TexturedEdges e{edges.lx,  edges.rx,  edges.lu,  edges.ru,  edges.lv,  edges.rv,  edges.ls,
                              edges.rs,  edges.lh,  edges.rh,  edges.dlx, edges.drx, edges.dlu, edges.dru,
                              edges.dlv, edges.drv, edges.dls, edges.drs, edges.dlh, edges.drh};
  // Moves the edges down n lines: only the values this routine steps.
  auto advance = [&e](int32_t n) {
    e.lx = fxp::Add(e.lx, fxp::Mul(e.dlx, n));
    e.rx = fxp::Add(e.rx, fxp::Mul(e.drx, n));
    e.lu = fxp::Add(e.lu, fxp::Mul(e.dlu, n));
    e.ru = fxp::Add(e.ru, fxp::Mul(e.dru, n));
    e.lv = fxp::Add(e.lv, fxp::Mul(e.dlv, n));
    e.rv = fxp::Add(e.rv, fxp::Mul(e.drv, n));
    if constexpr (K::gouraud) {
      e.ls = fxp::Add(e.ls, fxp::Mul(e.dls, n));
      e.rs = fxp::Add(e.rs, fxp::Mul(e.drs, n));
    }
    if constexpr (K::hazed) {
      e.lh = fxp::Add(e.lh, fxp::Mul(e.dlh, n));
      e.rh = fxp::Add(e.rh, fxp::Mul(e.drh, n));
    }
  };
  uint8_t* row = edges.row;
  for (int32_t left = lines; left > 0; left -= spanvector::SPAN_LINES) {
    const int32_t n = std::min(left, spanvector::SPAN_LINES);
    spanvector::TexturedLines spans;
    spanvector::TexturedSpans(e, n, Clip, clipLeft, clipRight, K::gouraud, pixels.shadeLevels, K::hazed,
                              pixels.hazeLevels, &spans);
    for (int32_t k = 0; k < n; ++k) {
      if (spans.count[k] > 0) {
        Span span;
        span.count = spans.count[k];
        span.u = spans.u[k];
        span.v = spans.v[k];
        span.du = spans.du[k];
        span.dv = spans.dv[k];
        if constexpr (K::gouraud) {
          span.s = spans.s[k];
          span.ds = spans.ds[k];
          span.levelsInside = (spans.levelsInside >> k & 1) != 0;
        }
        if constexpr (K::hazed) {
          span.h = spans.h[k];
          span.dh = spans.dh[k];
          span.hazeInside = (spans.hazeInside >> k & 1) != 0;
        }
        pixels.Draw(row + spans.start[k], span);
      }
      row += rowStep;
    }
    advance(n);
  }
  edges.lx = e.lx, edges.rx = e.rx, edges.lu = e.lu, edges.ru = e.ru, edges.lv = e.lv, edges.rv = e.rv;
  edges.ls = e.ls, edges.rs = e.rs, edges.lh = e.lh, edges.rh = e.rh;
  edges.row = row;
}

// A textured section by the wide loops' spans.
template <Source S, Treatment T, bool Clip>
void DrawTexturedSection(uint32_t colorWord, int32_t lines, int32_t skip) {
  using K = Kind<S, T>;
  SpanState& st = ThreadSpanState();
  Edges e = EdgesOf<K>(st);
  const int32_t rowStep = st.rowStep;
  st.lineCount = lines - skip;
  Advance<K>(e, skip, rowStep);
  if (st.lineCount > 0) {
    const Pixels<S, T> pixels(st, colorWord);
    DrawTexturedLines<S, T, Clip>(e, pixels, st.lineCount, rowStep, st.clipLeft, st.clipRight);
  }
  StoreEdges<K>(st, e);
}

// Whether a section is large enough for the wide Gouraud loop: laying out
// the colour's column costs up to a table read a level, which only a section
// of many pixels repays (its drawn lines times its mean width).
bool LargeSection(const SpanState& st, int32_t lines, int32_t skip) {
  if (lines <= skip)
    return false;
  const int64_t first = skip, last = lines - 1;
  const int64_t left = st.leftX, right = st.rightX;
  const int64_t top =
      std::max<int64_t>(0, (right + st.rightStepX * first - left - st.leftStepX * first) >> 16);
  const int64_t bottom =
      std::max<int64_t>(0, (right + st.rightStepX * last - left - st.leftStepX * last) >> 16);
  return (top + bottom) * (lines - skip) >= 2 * WIDE_GOURAUD_SECTION_PIXELS;
}

template <Source S, Treatment T> void Section(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip) {
  SpanState& st = ThreadSpanState();
  st.colorWord = colorWord;
  if constexpr (S == Source::Gouraud && T == Treatment::None) {
    // Large sections apart, so that the small ones' loop carries none of it.
    if (spanvector::HaveBytePermute() && LargeSection(st, lines, skip)) {
      if (clip != 0)
        DrawSection<S, T, true, true>(colorWord, lines, skip);
      else
        DrawSection<S, T, false, true>(colorWord, lines, skip);
      return;
    }
  }
  if constexpr (Kind<S, T>::textured) {
    if (spanvector::HaveBytePermute()) {
      if (clip != 0)
        DrawTexturedSection<S, T, true>(colorWord, lines, skip);
      else
        DrawTexturedSection<S, T, false>(colorWord, lines, skip);
      return;
    }
  }
  if (clip != 0)
    DrawSection<S, T, true, false>(colorWord, lines, skip);
  else
    DrawSection<S, T, false, false>(colorWord, lines, skip);
}

// Starts one edge of a triangle at `from`, stepping towards `to` over `rows` lines.
template <class K>
[[gnu::always_inline]] inline void StartEdge(Edges& e, bool leftSide, const FXPVERTEX* from,
                                             const FXPVERTEX* to, int32_t rows, const float* recip) {
  const bool still = rows <= 0;
  auto step = [&](int32_t a, int32_t b) { return still ? 0 : EdgeStep(a, b, recip, rows); };
  if (leftSide) {
    e.lx = from->x, e.dlx = step(from->x, to->x);
    if constexpr (K::textured) {
      e.lu = from->u, e.dlu = step(from->u, to->u);
      e.lv = from->v, e.dlv = step(from->v, to->v);
    }
    if constexpr (K::gouraud)
      e.ls = from->shade, e.dls = step(from->shade, to->shade);
    if constexpr (K::hazed)
      e.lh = from->haze, e.dlh = step(from->haze, to->haze);
  } else {
    e.rx = from->x, e.drx = step(from->x, to->x);
    if constexpr (K::textured) {
      e.ru = from->u, e.dru = step(from->u, to->u);
      e.rv = from->v, e.drv = step(from->v, to->v);
    }
    if constexpr (K::gouraud)
      e.rs = from->shade, e.drs = step(from->shade, to->shade);
    if constexpr (K::hazed)
      e.rh = from->haze, e.drh = step(from->haze, to->haze);
  }
}

// A whole sorted triangle: the sections the direct path draws one by one
// (first skipping the rows above the first drawn one), in one loop. Wide: a
// Gouraud triangle's long spans, a textured triangle's lines, by the wide loops.
template <Source S, Treatment T, bool Clip, bool Wide> void DrawTriangle(const FastTriangle& t) {
  using K = Kind<S, T>;
  const SpanState& st = ThreadSpanState();
  const SORTEDPOLY& sorted = *t.sorted;
  const FXPVERTEX* top = sorted.top;
  const FXPVERTEX* bottom = sorted.bottom;
  const FXPVERTEX* middle = sorted.middle;
  const float* recip = st.reciprocals;
  const int32_t rowBottom = t.rowBottom;
  Edges e;
  e.row = t.row;
  int32_t skip = t.skip;
  int32_t lines = 0;
  // The second section of a general triangle: its lines and the rows it skips.
  bool second = false;
  int32_t secondLines = 0, secondSkip = 0;
  switch (sorted.polyCase) {
  case SORTEDPOLY_FLAT_TOP:
  case SORTEDPOLY_FLAT_BOTTOM:
    lines = sorted.height;
    if (bottom->y > rowBottom)
      lines = rowBottom - top->y + 1;
    if (sorted.polyCase == SORTEDPOLY_FLAT_TOP) {
      StartEdge<K>(e, true, sorted.left, bottom, bottom->y - sorted.left->y, recip);
      StartEdge<K>(e, false, sorted.right, bottom, bottom->y - sorted.right->y, recip);
    } else {
      StartEdge<K>(e, true, top, sorted.left, sorted.left->y - top->y, recip);
      StartEdge<K>(e, false, top, sorted.right, sorted.right->y - top->y, recip);
    }
    break;
  case SORTEDPOLY_ONE_ROW:
    StartEdge<K>(e, true, sorted.left, sorted.left, 0, recip);
    StartEdge<K>(e, false, sorted.right, sorted.right, 0, recip);
    lines = 1;
    skip = 0;
    break;
  default:
    StartEdge<K>(e, t.longLeft, top, bottom, bottom->y - top->y, recip);
    StartEdge<K>(e, !t.longLeft, top, middle, middle->y - top->y, recip);
    lines = middle->y - top->y;
    if (middle->y > rowBottom)
      lines = rowBottom - top->y + 1;
    if (skip > lines) {
      secondSkip = skip - lines;
      skip = lines;
    }
    secondLines = bottom->y - middle->y + 1;
    if (bottom->y > rowBottom)
      secondLines = rowBottom - middle->y + 1;
    second = true;
    break;
  }
  const int32_t rowStep = t.rowStep;
  Advance<K>(e, skip, rowStep);
  [[maybe_unused]] LevelColumn column;
  const Pixels<S, T> pixels(st, t.colorWord, Wide && !K::textured ? &column : nullptr);
  if constexpr (Wide && S == Source::Gouraud && T == Treatment::None) {
    const int32_t a = top->shade >> 16, b = middle->shade >> 16, c = bottom->shade >> 16;
    column.Prime(pixels.shade, std::min({a, b, c}), std::max({a, b, c}), std::min(pixels.shadeLevels, 256));
  }
  const int32_t clipLeft = st.clipLeft, clipRight = st.clipRight;
  for (;;) {
    if constexpr (Wide && K::textured)
      DrawTexturedLines<S, T, Clip>(e, pixels, lines - skip, rowStep, clipLeft, clipRight);
    else
      DrawLines<S, T, Clip>(e, pixels, lines - skip, rowStep, recip, clipLeft, clipRight);
    if (!second)
      break;
    // The short edge goes on from the middle corner.
    second = false;
    StartEdge<K>(e, !t.longLeft, middle, bottom, bottom->y - middle->y, recip);
    Advance<K>(e, secondSkip, rowStep);
    lines = secondLines;
    skip = secondSkip;
  }
}

// Whether a triangle is large enough for the wide Gouraud loop: twice its
// area against twice the threshold. Its column is filled once for the whole
// triangle, so far smaller triangles than sections repay it.
bool LargeTriangle(const SORTEDPOLY& s) {
  const int64_t ax = (s.middle->x >> 16) - (s.top->x >> 16), ay = s.middle->y - s.top->y;
  const int64_t bx = (s.bottom->x >> 16) - (s.top->x >> 16), by = s.bottom->y - s.top->y;
  const int64_t twice = ax * by - bx * ay;
  return (twice < 0 ? -twice : twice) >= 2 * WIDE_GOURAUD_TRIANGLE_PIXELS;
}

// Textured triangles of at least this many rows work their lines' spans out
// by the wide loops, several lines at a time; shorter ones a line at a time
// (the same values), which measured faster up to rows of about 10 pixels,
// and much faster for the pixel-sized triangles of dense meshes.
constexpr int32_t TEXTURED_BATCH_ROWS = 12;

template <Source S, Treatment T> void Triangle(const FastTriangle& t) {
  if constexpr (Kind<S, T>::textured) {
    // Wide: the lines' spans by the wide loops.
    if (spanvector::HaveBytePermute() && t.sorted->height >= TEXTURED_BATCH_ROWS) {
      if (t.clip != 0)
        DrawTriangle<S, T, true, true>(t);
      else
        DrawTriangle<S, T, false, true>(t);
      return;
    }
  }
  if constexpr (S == Source::Gouraud && T == Treatment::None) {
    // Large triangles apart, so that the small ones' loop carries none of it.
    if (spanvector::HaveBytePermute() && LargeTriangle(*t.sorted)) {
      if (t.clip != 0)
        DrawTriangle<S, T, true, true>(t);
      else
        DrawTriangle<S, T, false, true>(t);
      return;
    }
  }
  if (t.clip != 0)
    DrawTriangle<S, T, true, false>(t);
  else
    DrawTriangle<S, T, false, false>(t);
}

} // namespace

#define CORV_SPAN(name, source, treatment)                                                                   \
  void name(uint32_t colorWord, int32_t lines, int32_t skip, int32_t clip) {                                 \
    Section<Source::source, Treatment::treatment>(colorWord, lines, skip, clip);                             \
  }

CORV_SPAN(SpanFlat, Flat, None)
CORV_SPAN(SpanGouraud, Gouraud, None)
CORV_SPAN(SpanTexture, Texture, None)
CORV_SPAN(SpanTextureFlat, TextureFlat, None)
CORV_SPAN(SpanTextureGouraud, TextureGouraud, None)
CORV_SPAN(SpanFlatBlend, Flat, Blend)
CORV_SPAN(SpanGouraudBlend, Gouraud, Blend)
CORV_SPAN(SpanTextureBlend, Texture, Blend)
CORV_SPAN(SpanTextureFlatBlend, TextureFlat, Blend)
CORV_SPAN(SpanTextureGouraudBlend, TextureGouraud, Blend)
CORV_SPAN(SpanFlatHaze, Flat, Haze)
CORV_SPAN(SpanGouraudHaze, Gouraud, Haze)
CORV_SPAN(SpanTextureHaze, Texture, Haze)
CORV_SPAN(SpanTextureFlatHaze, TextureFlat, Haze)
CORV_SPAN(SpanTextureGouraudHaze, TextureGouraud, Haze)

#undef CORV_SPAN

#define CORV_TRIANGLE(name, source, treatment)                                                               \
  void name(const FastTriangle& triangle) {                                                                  \
    Triangle<Source::source, Treatment::treatment>(triangle);                                                \
  }

CORV_TRIANGLE(TriangleFlat, Flat, None)
CORV_TRIANGLE(TriangleGouraud, Gouraud, None)
CORV_TRIANGLE(TriangleTexture, Texture, None)
CORV_TRIANGLE(TriangleTextureFlat, TextureFlat, None)
CORV_TRIANGLE(TriangleTextureGouraud, TextureGouraud, None)
CORV_TRIANGLE(TriangleFlatBlend, Flat, Blend)
CORV_TRIANGLE(TriangleGouraudBlend, Gouraud, Blend)
CORV_TRIANGLE(TriangleTextureBlend, Texture, Blend)
CORV_TRIANGLE(TriangleTextureFlatBlend, TextureFlat, Blend)
CORV_TRIANGLE(TriangleTextureGouraudBlend, TextureGouraud, Blend)
CORV_TRIANGLE(TriangleFlatHaze, Flat, Haze)
CORV_TRIANGLE(TriangleGouraudHaze, Gouraud, Haze)
CORV_TRIANGLE(TriangleTextureHaze, Texture, Haze)
CORV_TRIANGLE(TriangleTextureFlatHaze, TextureFlat, Haze)
CORV_TRIANGLE(TriangleTextureGouraudHaze, TextureGouraud, Haze)

#undef CORV_TRIANGLE
