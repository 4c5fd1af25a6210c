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

namespace {
constinit thread_local SpanState threadSpanState;
} // namespace

SpanState& ThreadSpanState() {
  return threadSpanState;
}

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

// Wide: the section may draw its long Gouraud spans by the wide loop.
template <Source S, Treatment T, bool Clip, bool Wide>
void DrawSection(uint32_t colorWord, int32_t lines, int32_t skip) {
  using K = Kind<S, T>;
  SpanState& st = ThreadSpanState();
  int32_t lx = st.leftX, rx = st.rightX;
  int32_t lu = st.leftU, ru = st.rightU, lv = st.leftV, rv = st.rightV;
  int32_t ls = st.leftShade, rs = st.rightShade, lh = st.leftHaze, rh = st.rightHaze;
  const int32_t dlx = st.leftStepX, drx = st.rightStepX;
  const int32_t dlu = st.leftStepU, dru = st.rightStepU, dlv = st.leftStepV, drv = st.rightStepV;
  const int32_t dls = st.leftStepShade, drs = st.rightStepShade;
  const int32_t dlh = st.leftStepHaze, drh = st.rightStepHaze;
  uint8_t* row = st.row;
  const int32_t rowStep = st.rowStep;

  st.lineCount = lines - skip;
  if (skip != 0) {
    lx = fxp::Add(lx, fxp::Mul(dlx, skip));
    rx = fxp::Add(rx, fxp::Mul(drx, skip));
    if constexpr (K::textured) {
      lu = fxp::Add(lu, fxp::Mul(dlu, skip));
      ru = fxp::Add(ru, fxp::Mul(dru, skip));
      lv = fxp::Add(lv, fxp::Mul(dlv, skip));
      rv = fxp::Add(rv, fxp::Mul(drv, skip));
    }
    if constexpr (K::gouraud) {
      ls = fxp::Add(ls, fxp::Mul(dls, skip));
      rs = fxp::Add(rs, fxp::Mul(drs, skip));
    }
    if constexpr (K::hazed) {
      lh = fxp::Add(lh, fxp::Mul(dlh, skip));
      rh = fxp::Add(rh, fxp::Mul(drh, skip));
    }
    row += static_cast<std::ptrdiff_t>(rowStep) * skip;
  }

  if (st.lineCount > 0) {
    // The Gouraud routine's column of shade entries, in sections that may use it.
    [[maybe_unused]] LevelColumn column;
    Pixels<S, T> pixels(st, colorWord, Wide ? &column : nullptr);
    const float* recip = st.reciprocals;
    const int32_t clipLeft = st.clipLeft, clipRight = st.clipRight;
    for (int32_t n = st.lineCount; n > 0; --n) {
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
  }

  // Only the values this routine steps have moved.
  st.leftX = lx;
  st.rightX = rx;
  if constexpr (K::textured) {
    st.leftU = lu;
    st.rightU = ru;
    st.leftV = lv;
    st.rightV = rv;
  }
  if constexpr (K::gouraud) {
    st.leftShade = ls;
    st.rightShade = rs;
  }
  if constexpr (K::hazed) {
    st.leftHaze = lh;
    st.rightHaze = rh;
  }
  st.row = row;
}

// A textured section whose lines' spans are worked out several at a time by
// the wide loops, the same values the line-at-a-time loop above gives.
template <Source S, Treatment T, bool Clip> void DrawLines(uint32_t colorWord, int32_t lines, int32_t skip) {
  using K = Kind<S, T>;
  static_assert(K::textured && (!K::gouraud || K::shade8) && (!K::hazed || K::haze8));
  SpanState& st = ThreadSpanState();
  spanvector::TexturedEdges e{st.leftX,         st.rightX,         st.leftU,        st.rightU,
                              st.leftV,         st.rightV,         st.leftShade,    st.rightShade,
                              st.leftHaze,      st.rightHaze,      st.leftStepX,    st.rightStepX,
                              st.leftStepU,     st.rightStepU,     st.leftStepV,    st.rightStepV,
                              st.leftStepShade, st.rightStepShade, st.leftStepHaze, st.rightStepHaze};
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
  uint8_t* row = st.row;
  const int32_t rowStep = st.rowStep;
  st.lineCount = lines - skip;
  if (skip != 0) {
    advance(skip);
    row += static_cast<std::ptrdiff_t>(rowStep) * skip;
  }
  if (st.lineCount > 0) {
    Pixels<S, T> pixels(st, colorWord);
    for (int32_t left = st.lineCount; left > 0; left -= spanvector::SPAN_LINES) {
      const int32_t n = std::min(left, spanvector::SPAN_LINES);
      spanvector::TexturedLines spans;
      spanvector::TexturedSpans(e, n, Clip, st.clipLeft, st.clipRight, K::gouraud, pixels.shadeLevels,
                                K::hazed, pixels.hazeLevels, &spans);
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
  }
  st.leftX = e.lx;
  st.rightX = e.rx;
  st.leftU = e.lu;
  st.rightU = e.ru;
  st.leftV = e.lv;
  st.rightV = e.rv;
  if constexpr (K::gouraud) {
    st.leftShade = e.ls;
    st.rightShade = e.rs;
  }
  if constexpr (K::hazed) {
    st.leftHaze = e.lh;
    st.rightHaze = e.rh;
  }
  st.row = row;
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
        DrawLines<S, T, true>(colorWord, lines, skip);
      else
        DrawLines<S, T, false>(colorWord, lines, skip);
      return;
    }
  }
  if (clip != 0)
    DrawSection<S, T, true, false>(colorWord, lines, skip);
  else
    DrawSection<S, T, false, false>(colorWord, lines, skip);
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
