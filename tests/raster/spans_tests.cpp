// The fifteen direct span routines against a plain per-pixel evaluation of
// their rules (edge stepping, skip, clipping, per-pixel steps, table rows),
// over widths that exercise the eight-pixel blocks and the single pixels, and
// the hand-checked corner cases of one span.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "raster/span_vector.h"
#include "raster/spanroutines.h"
#include "raster/spanstate.h"
#include "tests/raster/rasterfixture.h"
#include "tests/support/xorshift.h"

using namespace rasterfixture;

namespace {

// The routines' own numbering, under short names for the table below.
using Src = SpanSource;
using Treat = SpanTreatment;

struct Routine {
  const char* name;
  SPANROUTINE fn;
  Src src;
  Treat treat;
  bool shade8; // shade interpolated with 8 fraction bits
  bool haze8;
};

const Routine ROUTINES[] = {
    {"SpanFlat", SpanFlat, Src::Flat, Treat::None, false, false},
    {"SpanGouraud", SpanGouraud, Src::Gouraud, Treat::None, false, false},
    {"SpanTexture", SpanTexture, Src::Texture, Treat::None, false, false},
    {"SpanTextureFlat", SpanTextureFlat, Src::TextureFlat, Treat::None, false, false},
    {"SpanTextureGouraud", SpanTextureGouraud, Src::TextureGouraud, Treat::None, true, false},
    {"SpanFlatBlend", SpanFlatBlend, Src::Flat, Treat::Blend, false, false},
    {"SpanGouraudBlend", SpanGouraudBlend, Src::Gouraud, Treat::Blend, false, false},
    {"SpanTextureBlend", SpanTextureBlend, Src::Texture, Treat::Blend, false, false},
    {"SpanTextureFlatBlend", SpanTextureFlatBlend, Src::TextureFlat, Treat::Blend, false, false},
    {"SpanTextureGouraudBlend", SpanTextureGouraudBlend, Src::TextureGouraud, Treat::Blend, true, false},
    {"SpanFlatHaze", SpanFlatHaze, Src::Flat, Treat::Haze, false, false},
    {"SpanGouraudHaze", SpanGouraudHaze, Src::Gouraud, Treat::Haze, true, true},
    {"SpanTextureHaze", SpanTextureHaze, Src::Texture, Treat::Haze, false, true},
    {"SpanTextureFlatHaze", SpanTextureFlatHaze, Src::TextureFlat, Treat::Haze, false, true},
    {"SpanTextureGouraudHaze", SpanTextureGouraudHaze, Src::TextureGouraud, Treat::Haze, true, true},
};

constexpr int W = 160, H = 30;
constexpr int SHADE_LEVELS = 8, HAZE_LEVELS = 6;

struct Section {
  int32_t lx, rx, lu, ru, lv, rv, ls, rs, lh, rh;           // edges at the first line
  int32_t dlx, drx, dlu, dru, dlv, drv, dls, drs, dlh, drh; // per line
  int32_t lines, skip, clip, clipLeft, clipRight;
};

// The pixel a routine writes, straight from its rules.
uint8_t Expected(const Routine& r, int color, uint32_t u8, uint32_t v8, int32_t s, int32_t h,
                 int32_t flatLevel, uint8_t d) {
  auto clampLevel = [](int32_t level, int32_t levels) { return std::max(0, std::min(level, levels - 1)); };
  uint8_t x = static_cast<uint8_t>(color);
  const bool textured = r.src == Src::Texture || r.src == Src::TextureFlat || r.src == Src::TextureGouraud;
  if (textured)
    x = Texel(static_cast<int>((u8 >> 8) & 255), static_cast<int>((v8 >> 8) & 255));
  if (r.src == Src::Gouraud || r.src == Src::TextureGouraud) {
    const int32_t level = r.shade8 ? (s >> 8) : (s >> 16);
    x = ShadeEntry(clampLevel(level, SHADE_LEVELS), x);
  } else if (r.src == Src::TextureFlat) {
    x = ShadeEntry(clampLevel(flatLevel, SHADE_LEVELS), x);
  }
  if (r.treat == Treat::Blend)
    x = BlendEntry(0, x, d);
  if (r.treat == Treat::Haze) {
    const int32_t level = r.haze8 ? (h >> 8) : (h >> 16);
    x = HazeEntry(clampLevel(level, HAZE_LEVELS), x);
  }
  return x;
}

struct Fixture {
  Tables tables{SHADE_LEVELS, HAZE_LEVELS, 1};
  G3DDRAW draw; // fills the reciprocal table
  std::vector<uint8_t> image = std::vector<uint8_t>(W * H);

  void Fill() {
    for (int i = 0; i < W * H; ++i)
      image[i] = static_cast<uint8_t>((i * 31 + 5) & 255);
  }

  void Run(const Routine& r, const Section& c, int color) {
    SpanState& st = ThreadSpanState();
    st.leftX = c.lx, st.rightX = c.rx, st.leftU = c.lu, st.rightU = c.ru, st.leftV = c.lv, st.rightV = c.rv;
    st.leftShade = c.ls, st.rightShade = c.rs, st.leftHaze = c.lh, st.rightHaze = c.rh;
    st.leftStepX = c.dlx, st.rightStepX = c.drx, st.leftStepU = c.dlu, st.rightStepU = c.dru;
    st.leftStepV = c.dlv, st.rightStepV = c.drv, st.leftStepShade = c.dls, st.rightStepShade = c.drs;
    st.leftStepHaze = c.dlh, st.rightStepHaze = c.drh;
    st.row = image.data();
    st.rowStep = W;
    st.texture = tables.texture.GetBuffer();
    st.shadeTable = tables.shade.GetTable();
    st.shadeLevels = SHADE_LEVELS;
    st.hazeTable = tables.haze.GetTable();
    st.hazeLevels = HAZE_LEVELS;
    st.blendTable = tables.blend.GetTable();
    st.reciprocals = G3DDRAW::reciprocalTable;
    // Tables set by hand, outside any frame: nothing read from them is kept.
    st.tableEpoch = 0;
    st.SetClipColumns(c.clipLeft, c.clipRight);
    r.fn(static_cast<uint32_t>(color) * 0x01010101u, c.lines, c.skip, c.clip);
  }

  // The image the rules give for the section, over the image as it was.
  std::vector<uint8_t> Reference(const Routine& r, const Section& c, int color) const {
    std::vector<uint8_t> out = image;
    const bool textured = r.src == Src::Texture || r.src == Src::TextureFlat || r.src == Src::TextureGouraud;
    const bool gouraud = r.src == Src::Gouraud || r.src == Src::TextureGouraud;
    for (int32_t line = c.skip; line < c.lines; ++line) {
      auto at = [line](int32_t v, int32_t step) {
        return static_cast<int32_t>(static_cast<uint32_t>(v) +
                                    static_cast<uint32_t>(step) * static_cast<uint32_t>(line));
      };
      const int32_t lx = at(c.lx, c.dlx), rx = at(c.rx, c.drx);
      const int32_t lu = at(c.lu, c.dlu), ru = at(c.ru, c.dru), lv = at(c.lv, c.dlv), rv = at(c.rv, c.drv);
      const int32_t ls = gouraud ? at(c.ls, c.dls) : c.ls, rs = at(c.rs, c.drs);
      const int32_t lh = at(c.lh, c.dlh), rh = at(c.rh, c.drh);
      int32_t xl = lx >> 16, xr = rx >> 16;
      const int32_t w = xr - xl + 1;
      int32_t skipped = 0;
      if (c.clip != 0) {
        if (xl > c.clipRight || xr < c.clipLeft)
          continue;
        if (xl < c.clipLeft) {
          skipped = c.clipLeft - xl;
          xl = c.clipLeft;
        }
        xr = std::min(xr, c.clipRight);
      }
      if (xr - xl + 1 <= 0 || w <= 0)
        continue;
      const float recip = G3DDRAW::reciprocalTable[w];
      const int32_t du = static_cast<int32_t>(std::nearbyint(static_cast<float>((ru - lu) >> 8) * recip));
      const int32_t dv = static_cast<int32_t>(std::nearbyint(static_cast<float>((rv - lv) >> 8) * recip));
      const int32_t ds = r.shade8 ? ((rs >> 8) - (ls >> 8)) / w : (rs - ls) / w;
      const int32_t dh = r.haze8 ? ((rh >> 8) - (lh >> 8)) / w : (rh - lh) / w;
      for (int32_t px = xl; px <= xr; ++px) {
        const int32_t k = skipped + (px - xl);
        const uint32_t u8 =
            static_cast<uint32_t>(lu >> 8) + static_cast<uint32_t>(du) * static_cast<uint32_t>(k);
        const uint32_t v8 =
            static_cast<uint32_t>(lv >> 8) + static_cast<uint32_t>(dv) * static_cast<uint32_t>(k);
        const int32_t s = (r.shade8 ? (ls >> 8) : ls) + ds * k;
        const int32_t h = (r.haze8 ? (lh >> 8) : lh) + dh * k;
        uint8_t& d = out[line * W + px];
        d = Expected(r, color, textured ? u8 : 0, textured ? v8 : 0, s, h, c.ls >> 16, d);
      }
    }
    return out;
  }
};

std::string Describe(const Section& c) {
  return "lx=" + std::to_string(c.lx / 65536.0) + " rx=" + std::to_string(c.rx / 65536.0) +
         " lines=" + std::to_string(c.lines) + " skip=" + std::to_string(c.skip) +
         " clip=" + std::to_string(c.clip);
}

// Sections of the fixture: narrow and wide, sloped both ways, skipped,
// clipped on either side, levels running out of their tables.
std::vector<Section> Sections() {
  std::vector<Section> v;
  auto add = [&](int lxPix, int rxPix, int32_t dlx, int32_t drx, int lines, int skip, int clip, int clipLeft,
                 int clipRight, int32_t ls, int32_t rs, int32_t lh, int32_t rh) {
    Section c{};
    c.lx = lxPix * 65536 + 12345, c.rx = rxPix * 65536 + 40000;
    c.dlx = dlx, c.drx = drx;
    c.lu = 250 * 65536 + 1234, c.ru = c.lu + (rxPix - lxPix) * 3 * 65536 + 777;
    c.lv = 17 * 65536 + 99, c.rv = c.lv - (rxPix - lxPix) * 65536 / 2;
    c.dlu = 65536 + 4321, c.dru = -2 * 65536, c.dlv = 3 * 65536 + 17, c.drv = 65536;
    c.ls = ls, c.rs = rs, c.dls = 9000, c.drs = -7000;
    c.lh = lh, c.rh = rh, c.dlh = -5000, c.drh = 11000;
    c.lines = lines, c.skip = skip, c.clip = clip, c.clipLeft = clipLeft, c.clipRight = clipRight;
    v.push_back(c);
  };
  const int32_t L = 65536;
  add(3, 40, -L / 3, L / 2, 10, 0, 0, 0, W - 1, 1 * L, 6 * L + 5000, 5 * L, 0); // wide, blocks and tail
  add(10, 12, L, -L, 6, 0, 0, 0, W - 1, 2 * L, 2 * L + 30000, 1 * L, 4 * L);    // narrow, crossing over
  add(20, 20, 0, 0, 3, 0, 0, 0, W - 1, 3 * L + 100, 3 * L + 100, 2 * L, 2 * L); // single pixels
  add(-9, 30, 2 * L, -L, 9, 2, 1, 4, 25, 0, 7 * L, 0, 5 * L);                   // clipped both sides, skip
  add(5, 60, 0, 0, 4, 4, 1, 0, W - 1, L, L, L, L);                              // skip = lines
  add(50, 70, -3 * L, -2 * L, 8, 0, 1, 0, W - 1, 0, 5 * L, 0, 3 * L);           // off the right side
  add(2, 55, L / 5, -L / 7, 11, 1, 0, 0, W - 1, -3 * L, 10 * L, -L, 9 * L);     // levels outside the tables
  add(30, 10, 0, 0, 2, 0, 1, 0, W - 1, L, L, L, L);                             // right end left of left end
  add(0, 150, L / 9, -L / 2, 6, 0, 0, 0, W - 1, 0, 7 * L + 9999, 5 * L, 0);     // wider than 64 pixels
  add(-40, 200, L, -L, 5, 1, 1, 3, 131, 4 * L, L, 0, 5 * L);                    // wide and clipped
  return v;
}

} // namespace

TEST(SpanRoutines, TheRoutineTableGivesEachRoutineForItsSourceAndTreatment) {
  for (const Routine& r : ROUTINES)
    EXPECT_EQ(SpanRoutineOf(r.src, r.treat), r.fn) << r.name;
}

TEST(SpanRoutines, EveryRoutineWritesWhatItsRulesGive) {
  Fixture f;
  // Both with the wide-vector loops this processor may have and without.
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide loops allowed" : "portable loops");
    const bool previous = spanvector::EnableWideSpans(wide);
    for (const Routine& r : ROUTINES) {
      for (const Section& c : Sections()) {
        SCOPED_TRACE(std::string(r.name) + " " + Describe(c));
        f.Fill();
        const std::vector<uint8_t> expected = f.Reference(r, c, 77);
        f.Run(r, c, 77);
        ASSERT_EQ(f.image, expected);
      }
    }
    spanvector::EnableWideSpans(previous);
  }
}

// Sections of every line count up to past two batches of lines worked out
// side by side, at several skips: lines that widen from nothing, cross over,
// leave the viewport on either side, and whose shade or haze ends leave
// their tables on some lines of a batch only.
TEST(SpanRoutines, SectionsOfEveryLineCountWriteWhatTheirRulesGive) {
  const int32_t L = 65536;
  struct Shape {
    const char* what;
    int lx, rx;
    int32_t dlx, drx;
    int clip, clipLeft, clipRight;
    int32_t ls, rs, dls, drs, lh, rh, dlh, drh;
  };
  const Shape shapes[] = {
      {"widening from one pixel", 60, 60, -L / 2 - 77, L / 2 + 99, 0, 0, W - 1, L, 5 * L, 3000, -2000, 0,
       4 * L, 1500, -900},
      {"crossing over, ends swapping", 40, 52, L, -L, 0, 0, W - 1, 2 * L, 6 * L, 0, 0, L, 3 * L, 0, 0},
      {"clipped on both sides", -10, 170, 3 * L, -2 * L, 1, 5, 150, 7 * L + 999, 0, -L / 3, L / 5, 0, 5 * L,
       0, 0},
      {"leaving the left side", 20, 30, -3 * L, -L, 1, 0, W - 1, 0, 3 * L, L / 7, 0, 0, 2 * L, 0, 0},
      {"one pixel left after clipping", 2, 5, 0, L / 9, 1, 5, 152, L, 2 * L, 0, 0, 0, L, 0, 0},
      {"one pixel left at the right", 150, 158, -L / 9, 0, 1, 0, 150, L, 2 * L, 0, 0, 0, L, 0, 0},
      {"shade ends leaving the table line by line", 10, 90, L / 4, L / 3, 0, 0, W - 1, 6 * L, L, L / 3,
       -L / 2, 5 * L, 0, L / 4, L / 3},
  };
  Fixture f;
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide loops allowed" : "portable loops");
    const bool previous = spanvector::EnableWideSpans(wide);
    for (const Shape& shape : shapes)
      for (int lines = 1; lines <= 19; ++lines)
        for (int skip : {0, 1, 3, 9}) {
          if (skip > lines)
            continue;
          Section c{};
          c.lx = shape.lx * L + 12345, c.rx = shape.rx * L + 40000;
          c.dlx = shape.dlx, c.drx = shape.drx;
          c.lu = 3 * L + 1234, c.ru = c.lu + 40 * L + 777, c.dlu = L + 4321, c.dru = -2 * L;
          c.lv = 200 * L + 99, c.rv = c.lv - 25 * L, c.dlv = 3 * L + 17, c.drv = L;
          c.ls = shape.ls, c.rs = shape.rs, c.dls = shape.dls, c.drs = shape.drs;
          c.lh = shape.lh, c.rh = shape.rh, c.dlh = shape.dlh, c.drh = shape.drh;
          c.lines = lines, c.skip = skip;
          c.clip = shape.clip, c.clipLeft = shape.clipLeft, c.clipRight = shape.clipRight;
          for (const Routine& r : ROUTINES) {
            SCOPED_TRACE(std::string(r.name) + " " + shape.what + " " + Describe(c));
            f.Fill();
            const std::vector<uint8_t> expected = f.Reference(r, c, 77);
            f.Run(r, c, 77);
            ASSERT_EQ(f.image, expected);
            EXPECT_EQ(ThreadSpanState().leftX, c.lx + lines * c.dlx);
            EXPECT_EQ(ThreadSpanState().row, f.image.data() + lines * W);
          }
        }
    spanvector::EnableWideSpans(previous);
  }
}

// Spans whose texels lie along texture rows (v moving by less than a texel
// over 64 pixels), which the wide loops read a row at a time: every length up
// to past the vector width at four start columns and the longest, texels
// wrapping at the row's end, v stepping into the next row (and from the last
// row to the first) within a step, levels flat, stepping across a row or
// many, up and down.
TEST(SpanRoutines, SpansAlongTextureRowsWriteWhatTheirRulesGive) {
  const int32_t L = 65536;
  struct Row {
    const char* what;
    int32_t lu, lv; // texels at the first pixel (16.16)
    int32_t du, dv; // steps a pixel: u in texels, v with 8 fraction bits
    int32_t ls, rs; // shade at the ends (16.16)
  };
  const Row rows[] = {
      {"one row, one level", 10 * L, 40 * L + 9, 2, 0, 3 * L + 5, 3 * L + 900},
      {"into the next row, two levels", 250 * L, 7 * L + 0xF000, 1, 3, 2 * L + 0xE000, 3 * L + 0x2000},
      {"back into the row before, levels falling", 100 * L + 77, 9 * L + 0x0400, 3, -3, 6 * L + 100, 2 * L},
      {"last row to the first, many levels", 255 * L, 255 * L + 0xFF00, 1, 2, 0, 7 * L + 0xFFFF},
      {"u stepping backwards, one level", 3 * L, 128 * L, -1, 0, 7 * L, 7 * L + 0xFFFF},
  };
  Fixture f;
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide loops allowed" : "portable loops");
    const bool previous = spanvector::EnableWideSpans(wide);
    for (const Row& row : rows) {
      std::vector<std::pair<int, int>> spans; // first column, length
      for (int x = 0; x < 4; ++x)
        for (int length = 0; length <= 70; ++length)
          spans.push_back({x, length});
      for (int length : {127, 128, 129, 150, 158})
        spans.push_back({1, length});
      for (const auto& [x, length] : spans) {
        Section c{};
        const int width = std::max(length, 1);
        c.lx = x * L + 100, c.rx = (x + length - 1) * L + 65000;
        c.lu = row.lu, c.ru = row.lu + row.du * width * L;
        c.lv = row.lv, c.rv = row.lv + row.dv * width * 256;
        c.ls = row.ls, c.rs = row.rs;
        c.lh = 0, c.rh = 5 * L;
        c.lines = 2, c.clipRight = W - 1;
        for (const Routine& r : ROUTINES) {
          SCOPED_TRACE(std::string(r.name) + " " + row.what + " " + Describe(c));
          f.Fill();
          const std::vector<uint8_t> expected = f.Reference(r, c, 77);
          f.Run(r, c, 77);
          ASSERT_EQ(f.image, expected);
        }
      }
    }
    spanvector::EnableWideSpans(previous);
  }
}

// The wide loops work out 1 / width themselves: the table holds just those
// quotients.
TEST(SpanRoutines, TheReciprocalTableHoldsTheSingleQuotients) {
  G3DDRAW draw; // fills the table
  for (int i = 1; i < RECIPROCAL_COUNT; ++i) {
    volatile float one = 1.0f; // worked out at run time, as the loops do
    ASSERT_EQ(G3DDRAW::reciprocalTable[i], one / static_cast<float>(i)) << i;
  }
}

#if CORV_SPAN_HAVE_WIDE
// The wide Gouraud triangle loop works out eight lines' spans side by side,
// dividing the shade steps in doubles: the line loop's values on every line,
// for edges across the 16.16 range, shades anywhere in 32 bits and at its
// ends, clipped or not, with tables of 32, 256 and 300 rows.
TEST(SpanRoutines, GouraudLinesWorkedOutSideBySideAreTheLineLoops) {
  if (!spanvector::HaveBytePermute())
    GTEST_SKIP() << "the processor has no 512-bit byte permutes";
  XORSHIFT rng{0x2545F491u};
  auto in = [&rng](int64_t lo, int64_t hi) {
    return static_cast<int32_t>(lo + static_cast<int64_t>(rng.Next() % static_cast<uint64_t>(hi - lo + 1)));
  };
  auto wrap = [](int32_t value, int32_t step, int32_t k) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) +
                                static_cast<uint32_t>(step) * static_cast<uint32_t>(k));
  };
  constexpr int32_t P = 65536;
  const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, 255 * P + 65535, INT32_MAX - 1, INT32_MAX};
  for (int i = 0; i < 200000; ++i) {
    spanvector::GouraudEdges e;
    e.lx = in(-14000LL * P, 14000LL * P);
    e.rx = in(static_cast<int64_t>(e.lx) - 100 * P,
              std::min<int64_t>(static_cast<int64_t>(e.lx) + 28000LL * P, INT32_MAX));
    e.dlx = in(-20 * P, 20 * P);
    e.drx = in(-20 * P, 20 * P);
    const int levels = i % 3 == 0 ? 256 : i % 3 == 1 ? 300 : 32;
    switch (i % 4) {
    case 0: // anywhere in 32 bits
      e.ls = static_cast<int32_t>(rng.Next()), e.rs = static_cast<int32_t>(rng.Next());
      e.dls = static_cast<int32_t>(rng.Next()), e.drs = static_cast<int32_t>(rng.Next());
      break;
    case 1: // at the ends of 32 bits
      e.ls = ends[rng.Next() % 8], e.rs = ends[rng.Next() % 8];
      e.dls = in(-2 * P, 2 * P), e.drs = in(-2 * P, 2 * P);
      break;
    default: // around the table
      e.ls = in(-20LL * P, (levels + 20LL) * P), e.rs = in(-20LL * P, (levels + 20LL) * P);
      e.dls = in(-4 * P, 4 * P), e.drs = in(-4 * P, 4 * P);
      break;
    }
    const int32_t lines = 1 + i % spanvector::SPAN_LINES;
    const bool clip = (i / 8) % 2 == 1;
    const int32_t clipLeft = in(-50, 1000), clipRight = clipLeft + in(0, 2000);
    spanvector::GouraudLines got;
    spanvector::GouraudSpans(e, lines, clip, clipLeft, clipRight, levels, &got);
    for (int32_t k = 0; k < lines; ++k) {
      const int32_t ls = wrap(e.ls, e.dls, k), rs = wrap(e.rs, e.drs, k);
      int32_t xl = wrap(e.lx, e.dlx, k) >> 16, xr = wrap(e.rx, e.drx, k) >> 16;
      const int32_t width = xr - xl + 1;
      int32_t skipped = 0;
      bool draw = width > 0;
      if (clip) {
        draw = xl <= clipRight && xr >= clipLeft;
        if (xl < clipLeft) {
          skipped = clipLeft - xl;
          xl = clipLeft;
        }
        xr = std::min(xr, clipRight);
        draw = draw && xr >= xl;
      }
      SCOPED_TRACE("case " + std::to_string(i) + " line " + std::to_string(k));
      ASSERT_EQ(std::max(got.count[k], 0), draw ? xr - xl + 1 : 0);
      if (!draw)
        continue;
      ASSERT_EQ(got.start[k], xl);
      const bool inside = static_cast<uint32_t>(ls >> 16) < static_cast<uint32_t>(levels) &&
                          static_cast<uint32_t>(rs >> 16) < static_cast<uint32_t>(levels);
      ASSERT_EQ((got.levelsInside >> k & 1) != 0, inside);
      const int32_t ds = fxp::Div(static_cast<int64_t>(rs) - ls, width);
      ASSERT_EQ(got.s[k], wrap(ls, ds, skipped));
      if (width >= 2) {
        ASSERT_EQ(got.ds[k], ds);
      }
    }
  }
}

// The wide fill stores whole aligned lines, the first and last by mask: a run
// of every length from 64 on, from every byte of a line, writes its bytes and
// no byte before or after it, at the buffer's very start and end too.
TEST(SpanRoutines, WideFillWritesItsRunAndNothingAroundIt) {
  if (!spanvector::HaveBytePermute())
    GTEST_SKIP() << "no 512-bit loops on this processor";
  constexpr int32_t SIZE = 64 * 8;
  struct alignas(64) Buffer {
    uint8_t bytes[SIZE];
  };
  std::vector<Buffer> storage(1);
  uint8_t* const buffer = storage[0].bytes;
  std::vector<uint8_t> want(SIZE);
  for (int32_t from = 0; from < 128; ++from) {
    for (int32_t count = 64; from + count <= SIZE; ++count) {
      for (int32_t i = 0; i < SIZE; ++i)
        buffer[i] = want[i] = static_cast<uint8_t>(i * 13 + 5);
      const uint8_t c = static_cast<uint8_t>(from + count);
      std::memset(want.data() + from, c, static_cast<size_t>(count));
      spanvector::Fill(buffer + from, c, count);
      ASSERT_EQ(std::vector<uint8_t>(buffer, buffer + SIZE), want) << "from " << from << " count " << count;
    }
  }
}
#endif

TEST(SpanRoutines, LeaveEveryEdgeValueAndTheRowPastTheSection) {
  Fixture f;
  const Section c = Sections()[3]; // lines 9, skip 2
  for (const Routine& r : ROUTINES) {
    SCOPED_TRACE(r.name);
    f.Fill();
    f.Run(r, c, 5);
    const SpanState& st = ThreadSpanState();
    EXPECT_EQ(st.row, f.image.data() + c.lines * W);
    EXPECT_EQ(st.leftX, c.lx + c.lines * c.dlx);
    EXPECT_EQ(st.rightX, c.rx + c.lines * c.drx);
    const bool textured = r.src != Src::Flat && r.src != Src::Gouraud;
    if (textured) {
      EXPECT_EQ(st.leftU, c.lu + c.lines * c.dlu);
      EXPECT_EQ(st.rightV, c.rv + c.lines * c.drv);
    }
    if (r.src == Src::Gouraud || r.src == Src::TextureGouraud) {
      EXPECT_EQ(st.leftShade, c.ls + c.lines * c.dls);
    } else {
      EXPECT_EQ(st.leftShade, c.ls) << "a constant or absent shade is never stepped";
    }
    if (r.treat == Treat::Haze) {
      EXPECT_EQ(st.rightHaze, c.rh + c.lines * c.drh);
    }
  }
}

TEST(SpanRoutines, SkipPastTheSectionDrawsNothingButAdvances) {
  Fixture f;
  Section c = Sections()[0];
  c.skip = 14; // more than its 10 lines
  for (const Routine& r : ROUTINES) {
    SCOPED_TRACE(r.name);
    f.Fill();
    const std::vector<uint8_t> before = f.image;
    f.Run(r, c, 9);
    EXPECT_EQ(f.image, before);
    EXPECT_EQ(ThreadSpanState().row, f.image.data() + 14 * W);
    EXPECT_EQ(ThreadSpanState().leftX, c.lx + 14 * c.dlx);
  }
}

TEST(SpanRoutines, TextureSpanHandChecked) {
  // One line from column 2 to 5, u from 0 to 8 texels, v fixed at 3: the
  // per-pixel u step is (8 << 8) / 4 = 2 texels with 8 fraction bits.
  Fixture f;
  std::fill(f.image.begin(), f.image.end(), BACKGROUND);
  Section c{};
  c.lx = 2 * 65536, c.rx = 5 * 65536, c.lu = 0, c.ru = 8 * 65536, c.lv = 3 * 65536, c.rv = 3 * 65536;
  c.lines = 1, c.clipLeft = 0, c.clipRight = W - 1;
  f.Run(ROUTINES[2], c, 0);
  const uint8_t expected[4] = {Texel(0, 3), Texel(2, 3), Texel(4, 3), Texel(6, 3)};
  EXPECT_EQ(0, std::memcmp(&f.image[2], expected, 4));
  EXPECT_EQ(f.image[1], BACKGROUND);
  EXPECT_EQ(f.image[6], BACKGROUND);

  // u = 256 texels wraps to the texel of u = 0.
  std::fill(f.image.begin(), f.image.end(), BACKGROUND);
  c.rx = c.lx;
  c.lu = c.ru = 256 * 65536;
  f.Run(ROUTINES[2], c, 0);
  EXPECT_EQ(f.image[2], Texel(0, 3));
  EXPECT_EQ(f.image[3], BACKGROUND);
}

TEST(SpanRoutines, ClippedSpanKeepsItsTexturePhase) {
  // The same span drawn whole and clipped at column 10: the visible pixels
  // are the same texels.
  Fixture f;
  Section c{};
  c.lx = 4 * 65536, c.rx = 40 * 65536, c.lu = 3 * 65536, c.ru = 80 * 65536, c.lv = 0, c.rv = 50 * 65536;
  c.lines = 1, c.clipLeft = 0, c.clipRight = W - 1;
  std::fill(f.image.begin(), f.image.end(), BACKGROUND);
  f.Run(ROUTINES[2], c, 0);
  const std::vector<uint8_t> whole = f.image;
  c.clip = 1, c.clipLeft = 10, c.clipRight = 30;
  std::fill(f.image.begin(), f.image.end(), BACKGROUND);
  f.Run(ROUTINES[2], c, 0);
  for (int x = 0; x < W; ++x)
    EXPECT_EQ(f.image[x], x >= 10 && x <= 30 ? whole[x] : BACKGROUND) << x;
}

TEST(SpanRoutines, TextureFlatHoldsTheLeftLevelOnEveryPixelOfEveryLine) {
  Fixture f;
  Section c{};
  c.lx = 0, c.rx = 20 * 65536, c.lu = 0, c.ru = 21 * 65536, c.lines = 3, c.dlv = 65536, c.drv = 65536;
  c.ls = 5 * 65536 + 65535, c.rs = 0, c.dls = 65536, c.drs = -65536; // steps ignored
  c.clipLeft = 0, c.clipRight = W - 1;
  std::fill(f.image.begin(), f.image.end(), BACKGROUND);
  f.Run(ROUTINES[3], c, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x <= 20; ++x)
      EXPECT_EQ(f.image[y * W + x], ShadeEntry(5, Texel(x, y))) << x << "," << y;
}

namespace {

// Gouraud sections against the rule, with the wide loops allowed and not:
// span lengths around the vector widths, starts at every alignment, levels
// stepping up and down across windows of the column of every size, levels
// running out of the table, clipped starts, and lines whose levels move so
// that a section's column grows both ways.
struct GouraudCase {
  const char* what;
  int x, width;      // first line: columns x .. x + width - 1
  int32_t dlx, drx;  // per line
  int32_t ls, rs;    // shade at the two ends of the first line
  int32_t dls, drs;  // per line
  int lines, levels; // lines of the section, rows of the shade table
  int clipLeft = 0, clipRight = 399;
};

std::vector<uint8_t> DrawGouraud(const GouraudCase& c, const Tables& tables, bool wide, int color) {
  constexpr int width = 400;
  std::vector<uint8_t> image(static_cast<size_t>(width) * c.lines, BACKGROUND);
  SpanState& st = ThreadSpanState();
  st = SpanState{};
  st.leftX = c.x * 65536 + 100;
  st.rightX = (c.x + c.width - 1) * 65536 + 65000;
  st.leftStepX = c.dlx, st.rightStepX = c.drx;
  st.leftShade = c.ls, st.rightShade = c.rs, st.leftStepShade = c.dls, st.rightStepShade = c.drs;
  st.row = image.data();
  st.rowStep = width;
  st.shadeTable = tables.shade.GetTable();
  st.shadeLevels = c.levels;
  st.reciprocals = G3DDRAW::reciprocalTable;
  st.SetClipColumns(c.clipLeft, c.clipRight);
  const bool clip = c.clipLeft > 0 || c.clipRight < width - 1;
  const bool previous = spanvector::EnableWideSpans(wide);
  SpanGouraud(static_cast<uint32_t>(color) * 0x01010101u, c.lines, 0, clip ? 1 : 0);
  spanvector::EnableWideSpans(previous);
  return image;
}

std::vector<uint8_t> GouraudRule(const GouraudCase& c, int color) {
  constexpr int width = 400;
  std::vector<uint8_t> image(static_cast<size_t>(width) * c.lines, BACKGROUND);
  for (int line = 0; line < c.lines; ++line) {
    const int32_t lx = c.x * 65536 + 100 + line * c.dlx,
                  rx = (c.x + c.width - 1) * 65536 + 65000 + line * c.drx;
    const int32_t ls = c.ls + line * c.dls, rs = c.rs + line * c.drs;
    const int32_t xl = lx >> 16, xr = rx >> 16, w = xr - xl + 1;
    if (w <= 0)
      continue;
    const int32_t ds = static_cast<int32_t>((static_cast<int64_t>(rs) - ls) / w);
    for (int32_t px = std::max(xl, c.clipLeft); px <= std::min(xr, c.clipRight); ++px) {
      const int32_t level = std::clamp((ls + ds * (px - xl)) >> 16, 0, c.levels - 1);
      image[static_cast<size_t>(line) * width + px] = ShadeEntry(level, color);
    }
  }
  return image;
}

} // namespace

TEST(SpanRoutines, GouraudSpansOfEveryLengthAndLevelRange) {
  const int32_t L = 65536;
  std::vector<GouraudCase> cases = {
      {"levels falling across every window size", 3, 200, 0, 0, 255 * L + 65535, 0, 0, 0, 1, 256},
      {"levels rising, window under 64", 1, 150, 0, 0, 10 * L, 70 * L, 0, 0, 1, 256},
      {"window of 64 to 128 levels", 2, 120, 0, 0, 5 * L + 999, 130 * L, 0, 0, 1, 256},
      {"one level for the whole span", 0, 90, 0, 0, 40 * L + 5, 40 * L + 60000, 0, 0, 1, 256},
      {"top row of the table reached exactly", 7, 77, 0, 0, 200 * L, 255 * L + 65535, 0, 0, 1, 256},
      {"levels beyond the table at both ends", 4, 180, 0, 0, -30 * L, 300 * L, 0, 0, 1, 256},
      {"ends inside, steps of several levels", 0, 40, 0, 0, 0, 255 * L, 0, 0, 1, 256},
      {"a short table", 5, 100, 0, 0, 31 * L + 500, 0, 0, 0, 1, 32},
      {"more rows than the column holds", 1, 100, 0, 0, 0, 299 * L, 0, 0, 1, 300},
      {"column grows down then up over the lines", 9, 70, L / 3, -L / 2, 100 * L, 140 * L, -9 * L, 7 * L, 12,
       256},
      {"section narrowing to nothing", 0, 130, 5 * L, -6 * L, 0, 250 * L, 3 * L, -2 * L, 14, 256},
      {"clipped start and end", -60, 300, 0, 0, 0, 255 * L, 0, 0, 1, 256, 37, 261},
      {"clipped start, levels falling", -5, 120, L, 0, 250 * L, 3 * L, -L, L, 6, 256, 11, 399},
  };
  // Every length from 0 to 70 at each of four start columns, and lengths
  // around the larger vector multiples, levels up and down.
  for (int x = 0; x < 4; ++x)
    for (int width = 0; width <= 70; ++width)
      cases.push_back({"length sweep", 16 + x, width, 0, 0, 3 * L + 77, (3 + width) * L, 0, 0, 1, 256});
  for (int width : {127, 128, 129, 191, 192, 193, 255, 256, 257})
    cases.push_back({"long span", 1, width, 0, 0, 255 * L + 100, 7 * L, 0, 0, 1, 256});

  // A single span becomes forty identical lines: a section of enough pixels
  // for the wide loop to be worth its set-up.
  for (GouraudCase& c : cases)
    if (c.lines == 1)
      c.lines = 40;
  const Tables tables(300, 8, 1);
  G3DDRAW draw; // fills the reciprocal table
  for (const GouraudCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " x=" + std::to_string(c.x) + " width=" + std::to_string(c.width));
    const std::vector<uint8_t> expected = GouraudRule(c, 91);
    EXPECT_EQ(DrawGouraud(c, tables, false, 91), expected) << "portable loop";
    EXPECT_EQ(DrawGouraud(c, tables, true, 91), expected) << "wide loops allowed";
  }
}
