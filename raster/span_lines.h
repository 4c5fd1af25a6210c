// The direct routines' line loops, from which both the portable routines
// (span_direct.cpp) and the AVX-512 ones (span_vector.cpp) are built: a
// section's lines, a whole triangle's sections, the spans handed to the
// pixel loops. Internal to those two units.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "raster/fixedpoint.h"
#include "raster/span_isa.h"
#include "raster/span_pixels.h"
#include "raster/span_vector.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"

namespace spanpixels {
inline namespace CORV_SPAN_ISA {

// The wide loops: the section and triangle loops of the AVX-512 unit take
// them, the portable unit's never.
constexpr bool WIDE_LOOPS = CORV_SPAN_WIDE != 0;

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
inline bool LargeSection(const SpanState& st, int32_t lines, int32_t skip) {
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
    if (WIDE_LOOPS && LargeSection(st, lines, skip)) {
      if (clip != 0)
        DrawSection<S, T, true, true>(colorWord, lines, skip);
      else
        DrawSection<S, T, false, true>(colorWord, lines, skip);
      return;
    }
  }
  if constexpr (WIDE_LOOPS && Kind<S, T>::textured) {
    if (clip != 0)
      DrawTexturedSection<S, T, true>(colorWord, lines, skip);
    else
      DrawTexturedSection<S, T, false>(colorWord, lines, skip);
    return;
  }
  if (clip != 0)
    DrawSection<S, T, true, false>(colorWord, lines, skip);
  else
    DrawSection<S, T, false, false>(colorWord, lines, skip);
}

#if CORV_SPAN_WIDE
// Every colour's column of shade entries as the wide Gouraud triangles of a
// frame's shapes have filled them, kept by one thread: within a frame the
// tables' contents stay as they are (the span state's table epoch says
// which frame and tables), so a colour's entries are read from the table
// once a frame rather than once a triangle.
struct KeptColumns {
  uint64_t epoch = 0;
  const uint8_t* table = nullptr;
  int32_t levels = 0;
  int16_t low[256] = {}, high[256] = {}; // a colour's entries filled: [low, high]
  // colour * 256 + level, and room to read a window past the last colour's.
  alignas(64) uint8_t entry[256 * 256 + spanvector::LEVEL_COLUMN_BYTES - 256] = {};

  // Starts afresh, every column empty, unless the columns hold this table's
  // entries of this frame.
  [[gnu::always_inline]] void Keep(uint64_t tableEpoch, const uint8_t* shadeTable, int32_t shadeLevels) {
    if (epoch != tableEpoch || table != shadeTable || levels != shadeLevels) [[unlikely]]
      Forget(tableEpoch, shadeTable, shadeLevels);
  }
  [[gnu::noinline]] void Forget(uint64_t tableEpoch, const uint8_t* shadeTable, int32_t shadeLevels) {
    epoch = tableEpoch;
    table = shadeTable;
    levels = shadeLevels;
    for (int32_t c = 0; c < 256; ++c) {
      low[c] = 256;
      high[c] = -1;
    }
  }
};

// Only the AVX-512 unit's triangles keep columns, on the thread that keeps.
static constinit KeptColumns keptColumns;

// The entries of 64 levels in a window of Entries (64 or 256) column entries
// held in t0..t3 (only t0 for 64).
template <int Entries>
[[gnu::always_inline]] inline __m512i ColumnEntries(__m512i levels, __m512i t0, __m512i t1, __m512i t2,
                                                    __m512i t3) {
  if constexpr (Entries == 64) {
    return _mm512_permutexvar_epi8(levels, t0);
  } else {
    const __m512i lo = _mm512_permutex2var_epi8(t0, levels, t1);
    const __m512i hi = _mm512_permutex2var_epi8(t2, levels, t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(levels), lo, hi);
  }
}

// The levels of 16 pixels as bytes, from their 16.16 values.
[[gnu::always_inline]] inline __m128i LevelBytes(__m512i values) {
  return _mm512_cvtepi32_epi8(_mm512_srli_epi32(values, 16));
}

// dst[k] = window[(s + k * ds) >> 16] for k < count, the window of the
// column in t0..t3 and every level of the span inside it; the sums wrap as
// the line loop's.
template <int Entries>
[[gnu::always_inline]] inline void ColumnSpan(uint8_t* dst, int32_t count, int32_t s, int32_t ds,
                                              __m512i pixel16, __m512i t0, __m512i t1, __m512i t2,
                                              __m512i t3) {
  const __m512i step = _mm512_set1_epi32(ds);
  __m512i a = _mm512_add_epi32(_mm512_set1_epi32(s), _mm512_mullo_epi32(step, pixel16));
  if (count <= 16) {
    const __mmask64 mask = (1ull << count) - 1;
    _mm512_mask_storeu_epi8(dst, mask,
                            ColumnEntries<Entries>(_mm512_castsi128_si512(LevelBytes(a)), t0, t1, t2, t3));
    return;
  }
  const __m512i step16 = _mm512_slli_epi32(step, 4), step64 = _mm512_slli_epi32(step, 6);
  __m512i b = _mm512_add_epi32(a, step16);
  __m512i c = _mm512_add_epi32(b, step16);
  __m512i d = _mm512_add_epi32(c, step16);
  const auto entries = [&]() {
    __m512i levels = _mm512_castsi128_si512(LevelBytes(a));
    levels = _mm512_inserti32x4(levels, LevelBytes(b), 1);
    levels = _mm512_inserti32x4(levels, LevelBytes(c), 2);
    levels = _mm512_inserti32x4(levels, LevelBytes(d), 3);
    return ColumnEntries<Entries>(levels, t0, t1, t2, t3);
  };
  int32_t i = 0;
  for (; i + 64 <= count; i += 64) {
    _mm512_storeu_si512(dst + i, entries());
    a = _mm512_add_epi32(a, step64);
    b = _mm512_add_epi32(b, step64);
    c = _mm512_add_epi32(c, step64);
    d = _mm512_add_epi32(d, step64);
  }
  // Lanes past the span may hold any level; their bytes are not stored.
  if (i < count)
    _mm512_mask_storeu_epi8(dst + i, (~0ull) >> (64 - (count - i)), entries());
}

// The spans of up to eight lines of a Gouraud section, as DrawLines works
// them out: start, pixel count (none when not positive), shade and its step
// at the first drawn pixel, the lowest and highest level, and whether both
// ends' levels lie in the table (bit k for line k).
struct GouraudBatch {
  alignas(32) int32_t start[8];
  alignas(32) int32_t count[8];
  alignas(32) int32_t s[8];
  alignas(32) int32_t ds[8];
  alignas(32) int32_t low[8];
  alignas(32) int32_t high[8];
  uint32_t inside = 0;
};

// The batch of the `lines` (1 to 8) lines from the edges lx, rx, ls, rs on.
template <bool Clip>
[[gnu::always_inline]] inline void
WorkOutGouraudBatch(GouraudBatch& out, int32_t lx, int32_t rx, int32_t ls, int32_t rs, const Edges& e,
                    int32_t lines, int32_t shadeLevels, int32_t clipLeft, int32_t clipRight) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i one = _mm256_set1_epi32(1);
  const auto at = [&lane](int32_t value, int32_t step) {
    return _mm256_add_epi32(_mm256_set1_epi32(value), _mm256_mullo_epi32(_mm256_set1_epi32(step), lane));
  };
  __m256i xl = _mm256_srai_epi32(at(lx, e.dlx), 16);
  __m256i xr = _mm256_srai_epi32(at(rx, e.drx), 16);
  const __m256i width = _mm256_add_epi32(_mm256_sub_epi32(xr, xl), one);
  __m256i skipped = _mm256_setzero_si256();
  __mmask8 draw;
  if constexpr (Clip) {
    const __m256i cl = _mm256_set1_epi32(clipLeft), cr = _mm256_set1_epi32(clipRight);
    draw = _mm256_cmple_epi32_mask(xl, cr) & _mm256_cmpge_epi32_mask(xr, cl);
    skipped = _mm256_maskz_sub_epi32(_mm256_cmplt_epi32_mask(xl, cl), cl, xl);
    xl = _mm256_max_epi32(xl, cl);
    xr = _mm256_min_epi32(xr, cr);
    draw &= _mm256_cmpge_epi32_mask(xr, xl);
  } else {
    draw = _mm256_cmpgt_epi32_mask(width, _mm256_setzero_si256());
  }
  draw &= static_cast<__mmask8>((1u << lines) - 1);
  const __m256i count = _mm256_maskz_add_epi32(draw, _mm256_sub_epi32(xr, xl), one);
  const __m256i l = at(ls, e.dls), r = at(rs, e.drs);
  const __m256i tableLevels = _mm256_set1_epi32(shadeLevels);
  out.inside = _mm256_cmplt_epu32_mask(_mm256_srai_epi32(l, 16), tableLevels) &
               _mm256_cmplt_epu32_mask(_mm256_srai_epi32(r, 16), tableLevels);
  // ds: (r - l) / width truncated, in doubles: the difference and the width
  // are exact there, and the rounded quotient, within 2^-21 of the true one,
  // never crosses a whole number the true one does not reach.
  const __m256i divisor = _mm256_mask_mov_epi32(one, draw, width);
  const __m512d quotient =
      _mm512_div_pd(_mm512_sub_pd(_mm512_cvtepi32_pd(r), _mm512_cvtepi32_pd(l)), _mm512_cvtepi32_pd(divisor));
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.ds), _mm512_cvttpd_epi32(quotient));
  // Only a one-pixel line can have a quotient beyond 32 bits (a difference
  // of two 32-bit values over 1), and its one pixel never reads the step.
  const __m256i step = _mm256_load_si256(reinterpret_cast<const __m256i*>(out.ds));
  const __m256i first = _mm256_add_epi32(l, _mm256_mullo_epi32(step, skipped));
  const __m256i last = _mm256_add_epi32(first, _mm256_mullo_epi32(step, _mm256_sub_epi32(count, one)));
  const __m256i a = _mm256_srai_epi32(first, 16), b = _mm256_srai_epi32(last, 16);
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.s), first);
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.start), xl);
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.count), count);
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.low), _mm256_min_epi32(a, b));
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.high), _mm256_max_epi32(a, b));
}

// Gouraud lines eight at a time (the AVX-512 unit only): their spans worked
// out side by side, a batch ahead of the drawing so that its divisions
// overlap the drawing of the lines before, and each span of four pixels or
// more drawn from the colour's column of shade entries held in four
// registers, read again only when a span's levels leave the filled ones.
template <bool Clip>
[[gnu::always_inline]] inline void
DrawGouraudLines(Edges& e, const Pixels<Source::Gouraud, Treatment::None>& pixels, LevelColumn& column,
                 int32_t lines, int32_t rowStep, int32_t clipLeft, int32_t clipRight) {
  if (lines <= 0)
    return;
  const int32_t levels = std::min(pixels.shadeLevels, 256);
  // Held in a register: the byte stores below may alias the column's members.
  const uint8_t* const entry = column.entry;
  __m512i t0 = _mm512_loadu_si512(entry), t1 = _mm512_loadu_si512(entry + 64);
  __m512i t2 = _mm512_loadu_si512(entry + 128), t3 = _mm512_loadu_si512(entry + 192);
  const __m512i pixel16 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  GouraudBatch batches[2];
  // The edges at the first line of the next batch to work out.
  int32_t lx = e.lx, rx = e.rx, ls = e.ls, rs = e.rs;
  const auto workOut = [&](GouraudBatch& batch, int32_t n) {
    WorkOutGouraudBatch<Clip>(batch, lx, rx, ls, rs, e, n, pixels.shadeLevels, clipLeft, clipRight);
    lx = fxp::Add(lx, fxp::Mul(e.dlx, n));
    rx = fxp::Add(rx, fxp::Mul(e.drx, n));
    ls = fxp::Add(ls, fxp::Mul(e.dls, n));
    rs = fxp::Add(rs, fxp::Mul(e.drs, n));
  };
  workOut(batches[0], std::min(lines, 8));
  uint8_t* row = e.row;
  int32_t current = 0;
  for (int32_t left = lines; left > 0; left -= 8, current ^= 1) {
    const int32_t n = std::min(left, 8);
    if (left > 8)
      workOut(batches[current ^ 1], std::min(left - 8, 8));
    const GouraudBatch& batch = batches[current];
    for (int32_t k = 0; k < n; ++k, row += rowStep) {
      const int32_t c = batch.count[k];
      if (c <= 0)
        continue;
      uint8_t* dst = row + batch.start[k];
      const bool levelsInside = (batch.inside >> k & 1) != 0;
      const int32_t low = batch.low[k], high = batch.high[k];
      if (!levelsInside || c < WIDE_GOURAUD_PIXELS || low < 0 || high >= levels) {
        Span span;
        span.count = c;
        span.s = batch.s[k];
        span.ds = batch.ds[k];
        span.levelsInside = levelsInside;
        pixels.Draw(dst, span);
        continue;
      }
      if (low < column.low || high > column.high) {
        column.Cover(pixels.shade, low, high, levels);
        t0 = _mm512_loadu_si512(entry);
        t1 = _mm512_loadu_si512(entry + 64);
        t2 = _mm512_loadu_si512(entry + 128);
        t3 = _mm512_loadu_si512(entry + 192);
      }
      if (c > 64 && high - low < 64) {
        // A long span of few levels: one permute a step, from a window of
        // 64 entries at its lowest level (a whole number of levels off
        // every sum).
        const __m512i window = _mm512_loadu_si512(entry + low);
        const int32_t relative =
            static_cast<int32_t>(static_cast<uint32_t>(batch.s[k]) - (uint32_t(low) << 16));
        ColumnSpan<64>(dst, c, relative, batch.ds[k], pixel16, window, window, window, window);
      } else {
        ColumnSpan<256>(dst, c, batch.s[k], batch.ds[k], pixel16, t0, t1, t2, t3);
      }
    }
  }
  e.lx = lx, e.rx = rx, e.ls = ls, e.rs = rs;
  e.row = row;
}
#endif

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

#if CORV_SPAN_WIDE
// A large solid triangle's lines, as DrawLines draws them: only the edges,
// the row and the colour go from line to line, so they stay in registers.
// A span shorter than the wide fill's is one masked store: its lanes past
// the span store nothing and never fault.
template <bool Clip>
[[gnu::always_inline]] inline void
DrawFlatLines(Edges& e, const Pixels<Source::Flat, Treatment::None>& pixels, int32_t lines, int32_t rowStep,
              int32_t clipLeft, int32_t clipRight) {
  int32_t lx = e.lx, rx = e.rx;
  const int32_t dlx = e.dlx, drx = e.drx;
  const uint8_t color = pixels.color;
  const __m512i bytes = _mm512_set1_epi8(static_cast<char>(color));
  uint8_t* row = e.row;
  for (int32_t n = lines; n > 0; --n) {
    int32_t xl = lx >> 16;
    int32_t xr = rx >> 16;
    lx = fxp::Add(lx, dlx);
    rx = fxp::Add(rx, drx);
    if constexpr (Clip) {
      // A span wholly outside the clip comes out empty.
      xl = std::max(xl, clipLeft);
      xr = std::min(xr, clipRight);
    }
    const int32_t count = xr - xl + 1;
    if (count >= 64)
      spanvector::Fill(row + xl, color, count);
    else if (count > 0)
      _mm512_mask_storeu_epi8(row + xl, ~0ull >> (64 - count), bytes);
    row += rowStep;
  }
  e.lx = lx, e.rx = rx;
  e.row = row;
}
#endif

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
#if CORV_SPAN_WIDE
  [[maybe_unused]] int16_t* keptLow = nullptr;
  [[maybe_unused]] int16_t* keptHigh = nullptr;
  if constexpr (Wide && S == Source::Gouraud && T == Treatment::None) {
    const int32_t a = top->shade >> 16, b = middle->shade >> 16, c = bottom->shade >> 16;
    const int32_t levels = std::min(pixels.shadeLevels, 256);
    if (st.tableEpoch != 0 && KeepsOnThisThread()) {
      // The colour's column as earlier triangles of the frame left it, its
      // missing levels filled from the table.
      const uint32_t colour = t.colorWord & 0xFF;
      KeptColumns& kept = keptColumns;
      kept.Keep(st.tableEpoch, st.shadeTable, levels);
      keptLow = &kept.low[colour];
      keptHigh = &kept.high[colour];
      column.entry = kept.entry + colour * 256;
      column.low = *keptLow;
      column.high = *keptHigh;
      const int32_t from = std::max(std::min({a, b, c}), 0), to = std::min(std::max({a, b, c}), levels - 1);
      if (column.low > column.high)
        column.Prime(pixels.shade, from, to, levels);
      else if (from <= to)
        column.Cover(pixels.shade, from, to, levels);
    } else {
      column.Prime(pixels.shade, std::min({a, b, c}), std::max({a, b, c}), levels);
    }
  }
#endif
  const int32_t clipLeft = st.clipLeft, clipRight = st.clipRight;
  for (;;) {
    if constexpr (Wide && K::textured)
      DrawTexturedLines<S, T, Clip>(e, pixels, lines - skip, rowStep, clipLeft, clipRight);
#if CORV_SPAN_WIDE
    else if constexpr (Wide && S == Source::Gouraud && T == Treatment::None)
      DrawGouraudLines<Clip>(e, pixels, column, lines - skip, rowStep, clipLeft, clipRight);
    else if constexpr (S == Source::Flat && T == Treatment::None)
      DrawFlatLines<Clip>(e, pixels, lines - skip, rowStep, clipLeft, clipRight);
#endif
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
#if CORV_SPAN_WIDE
  if constexpr (Wide && S == Source::Gouraud && T == Treatment::None) {
    if (keptLow != nullptr) {
      *keptLow = static_cast<int16_t>(column.low);
      *keptHigh = static_cast<int16_t>(column.high);
    }
  }
#endif
}

// Whether a triangle has about `pixels` pixels or more: twice its area
// against twice the threshold. By default the wide Gouraud loop's: its
// column is filled once for the whole triangle, so far smaller triangles
// than sections repay it.
inline bool LargeTriangle(const SORTEDPOLY& s, int64_t pixels = WIDE_GOURAUD_TRIANGLE_PIXELS) {
  const int64_t ax = (s.middle->x >> 16) - (s.top->x >> 16), ay = s.middle->y - s.top->y;
  const int64_t bx = (s.bottom->x >> 16) - (s.top->x >> 16), by = s.bottom->y - s.top->y;
  const int64_t twice = ax * by - bx * ay;
  return (twice < 0 ? -twice : twice) >= 2 * pixels;
}

// Textured triangles of at least this many rows work their lines' spans out
// by the wide loops, several lines at a time; shorter ones a line at a time
// (the same values), which measured faster for the pixel-sized triangles of
// dense meshes (one to three rows) and slower from five rows up.
constexpr int32_t TEXTURED_BATCH_ROWS = 5;

template <Source S, Treatment T> void Triangle(const FastTriangle& t) {
  if constexpr (WIDE_LOOPS && Kind<S, T>::textured) {
    // The lines' spans by the wide loops.
    if (t.sorted->height >= TEXTURED_BATCH_ROWS) {
      if (t.clip != 0)
        DrawTriangle<S, T, true, true>(t);
      else
        DrawTriangle<S, T, false, true>(t);
      return;
    }
  }
  if constexpr (S == Source::Gouraud && T == Treatment::None) {
    // Large triangles apart, so that the small ones' loop carries none of it.
    if (WIDE_LOOPS && LargeTriangle(*t.sorted)) {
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

} // namespace CORV_SPAN_ISA
} // namespace spanpixels
