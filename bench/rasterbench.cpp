// rasterbench: triangles per second of both drawing paths, every direct span
// routine and the three edge-table fillers, on the shared triangle sets, in
// the same line format as the peer library's benchmark so the two can be
// divided. See rasterbench_compare.py for the paired run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "graphics/colortable.h"
#include "graphics/image.h"
#include "raster/g3ddraw.h"

namespace {

// xorshift32: the shared sets' generator.
struct Rng {
  uint32_t state;
  // A state of zero would stay zero for good under shifts and XOR, so a seed of 0 becomes 1.
  explicit Rng(uint32_t seed) : state(seed != 0 ? seed : 1u) {}
  // The new state is also the result. From state 1 the first step gives 8193, the second leaves
  // it, and the third gives 270369.
  uint32_t Next() {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
  }
};

// Positions are in pixels and u, v in texels, all with fractions; c is a level from 0 to 255 that
// also serves as the colour in flat modes.
struct Vertex {
  float x, y, u, v;
  int c;
};

// MakeSet fills v with three vertices per triangle, and CountPixels then fills pixels, which the
// timing and the printed pixel rates read. bw and bh are the box each random triangle is fitted
// into; the two fixed sets leave them and the seed at 0.
struct TriSet {
  const char* name;
  int w, h, bw, bh, count;
  uint32_t seed;
  std::vector<Vertex> v;
  long long pixels[2] = {0, 0}; // covered by one pass: direct path, edge-table path
};

// Direct draws through TestDrawTriangle and EdgeTable through TestDrawTriangle2. They correspond
// to indexes 0 and 1 of TriSet::pixels.
enum class Path { Direct, EdgeTable };

struct Mode {
  const char* name;
  Path path;
  int shadeMode;
  int faceMode;
  bool blend;
  bool haze;
  bool constC; // c of vertex 0 for the whole triangle
};

// Cases hold pointers to these entries, and the warm-up in main picks MODES[6] (ATEX) by position,
// so inserting a row above it changes what the warm-up draws. A faceMode of 2 is what makes
// DrawPass hand over the texture.
const Mode MODES[] = {
    {"FLAT", Path::Direct, 0, 1, false, false, true},
    {"FLAT_TRANS", Path::Direct, 0, 1, true, false, true},
    {"GCOL", Path::Direct, 2, 1, false, false, false},
    {"SpanGouraudBlend", Path::Direct, 2, 1, true, false, false},
    {"SpanFlatHaze", Path::Direct, 0, 1, false, true, false},
    {"SpanGouraudHaze", Path::Direct, 2, 1, false, true, false},
    {"ATEX", Path::Direct, 0, 2, false, false, false},
    {"ATEX_LIT_CONST", Path::Direct, 1, 2, false, false, true},
    {"ATEX_LIT", Path::Direct, 2, 2, false, false, false},
    {"ATEX_TRANS", Path::Direct, 0, 2, true, false, false},
    {"SpanTextureFlatBlend", Path::Direct, 1, 2, true, false, true},
    {"SpanTextureGouraudBlend", Path::Direct, 2, 2, true, false, false},
    {"SpanTextureHaze", Path::Direct, 0, 2, false, true, false},
    {"SpanTextureFlatHaze", Path::Direct, 1, 2, false, true, true},
    {"SpanTextureGouraudHaze", Path::Direct, 2, 2, false, true, false},
    {"SLOW_FLAT", Path::EdgeTable, 0, 1, false, false, true},
    {"SLOW_GOURAUD", Path::EdgeTable, 2, 1, false, false, false},
    {"SLOW_TEXTURE", Path::EdgeTable, 0, 2, false, false, false},
};

constexpr int LEVELS = 256; // rows of the shade and haze tables: c is a level

// The monotonic clock does not jump when the system time is set, so differences between two calls
// are true durations; a single value means nothing by itself.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void SetVertex(Vertex* p, float x, float y, float u, float v, int c) {
  *p = Vertex{x, y, u, v, c};
}

// The result depends only on the set's fields. Each random triangle takes ten numbers from the
// generator in a fixed order, so adding, dropping or swapping a call changes every later triangle
// and breaks the match with the peer's sets.
void MakeSet(TriSet* s) {
  s->v.resize(static_cast<size_t>(s->count) * 3);
  Vertex* v = s->v.data();
  if (std::strcmp(s->name, "bench") == 0) {
    SetVertex(&v[0], 50, 50, 50, 50, 255);
    SetVertex(&v[1], 41, 54, 41, 54, 128);
    SetVertex(&v[2], 50, 54, 50, 54, 0);
    return;
  }
  if (std::strcmp(s->name, "fullscreen") == 0) {
    SetVertex(&v[0], 0, 0, 0, 0, 255);
    SetVertex(&v[1], 1024, 0, 1024, 0, 128);
    SetVertex(&v[2], 0, 768, 0, 768, 64);
    // The second triangle repeats two corners of the first with the same texels and levels, so the
    // pair meets along the diagonal and together spans the whole target.
    SetVertex(&v[3], 1024, 0, 1024, 0, 128);
    SetVertex(&v[4], 1024, 768, 1024, 768, 32);
    SetVertex(&v[5], 0, 768, 0, 768, 64);
    return;
  }
  // Random positions are worked out in sixteenths of a pixel. For the small set xr is (320 - 1 -
  // 8) * 16 + 1 = 4977, so the box starts between 0 and 311 and its right edge reaches 319 at
  // most, inside the target.
  const int bw16 = s->bw * 16, bh16 = s->bh * 16;
  const uint32_t xr = static_cast<uint32_t>((s->w - 1 - s->bw) * 16 + 1);
  const uint32_t yr = static_cast<uint32_t>((s->h - 1 - s->bh) * 16 + 1);
  Rng rng(s->seed);
  for (int i = 0; i < s->count; ++i) {
    const int ox = static_cast<int>(rng.Next() % xr);
    const int oy = static_cast<int>(rng.Next() % yr);
    const int a = static_cast<int>(rng.Next() % static_cast<uint32_t>(bw16 / 2 + 1));
    const int b = static_cast<int>(rng.Next() % static_cast<uint32_t>(bh16 / 2 + 1));
    const uint32_t f = rng.Next();
    const int ub = static_cast<int>(rng.Next() & 255);
    const int vb = static_cast<int>(rng.Next() & 255);
    int c[3];
    for (int& ck : c)
      ck = static_cast<int>(rng.Next() & 255);
    // The corners (a, 0), (bw16, b) and (0, bh16) touch all four sides of the box. As a and b stay
    // within half a side, the area is between a quarter and a half of the box, so no triangle
    // degenerates into a sliver.
    const int lx[3] = {a, bw16, 0};
    const int ly[3] = {0, b, bh16};
    for (int k = 0; k < 3; ++k) {
      // Bits 0 and 1 of f mirror the triangle left to right and top to bottom. One mirror alone
      // reverses the winding, so the sets hold triangles of both windings.
      const int x = (f & 1) ? bw16 - lx[k] : lx[k];
      const int y = (f & 2) ? bh16 - ly[k] : ly[k];
      float u, tv;
      // With bit 2 set, u follows y and v follows x, so moving along a pixel row steps through
      // texture rows instead of along one. Either way the scale is one texel per pixel.
      if (f & 4) {
        u = static_cast<float>(ub) + static_cast<float>(y) / 16.0f;
        tv = static_cast<float>(vb) + static_cast<float>(x) / 16.0f;
      } else {
        u = static_cast<float>(ub) + static_cast<float>(x) / 16.0f;
        tv = static_cast<float>(vb) + static_cast<float>(y) / 16.0f;
      }
      SetVertex(&v[3 * i + k], static_cast<float>(ox + x) / 16.0f, static_cast<float>(oy + y) / 16.0f, u, tv,
                c[k]);
    }
  }
}

// The direct path's conversion: whole pixels for x and y, texels and levels in 16.16.
FXPVERTEX Convert(const Vertex& p, int c) {
  FXPVERTEX f;
  // The fraction is dropped before the shift: x = 50.6 becomes 50 * 65536 = 3276800, while y stays
  // a plain integer. Shifting as unsigned avoids a left shift of a negative signed value.
  f.x = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(p.x)) << 16);
  f.y = static_cast<int32_t>(p.y);
  f.u = static_cast<int32_t>(p.u * 65536.0f);
  f.v = static_cast<int32_t>(p.v * 65536.0f);
  // The product needs 64 bits: 255 * 256 * 65536 is over four thousand million, too much for
  // int32_t. After the division level 255 is 16711680, or 255.0 in 16.16.
  f.shade = static_cast<int32_t>(static_cast<int64_t>(c) * LEVELS * 65536 / 256);
  f.haze = f.shade;
  return f;
}

// Shared by all the modes; DrawPass selects which of the tables a mode gets. The texture comes
// from a fixed seed, so every run reads the same texels.
struct Resources {
  IMAGE texture;
  COLORTABLE shade, haze, blend;
  Resources() {
    texture.Create(1, 256, 256);
    Rng rng(0x00C0FFEEu);
    uint8_t* t = texture.GetBuffer();
    for (int i = 0; i < 65536; ++i)
      t[i] = static_cast<uint8_t>(rng.Next() & 255);
    shade.Create(LEVELS, 256);
    haze.Create(LEVELS, 256);
    blend.Create(1, 65536);
    for (int l = 0; l < LEVELS; ++l)
      for (int c = 0; c < 256; ++c) {
        // Level 255 keeps the colour in both tables; level 0 gives 0 in the shade table and 128 in
        // the haze table. For colour 200 at level 128 the shade entry is 200 * 128 / 255 = 100.
        shade.GetTable()[l * 256 + c] = static_cast<uint8_t>(c * l / (LEVELS - 1));
        haze.GetTable()[l * 256 + c] = static_cast<uint8_t>((c * l + 128 * (LEVELS - 1 - l)) / (LEVELS - 1));
      }
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d)
        blend.GetTable()[s * 256 + d] = static_cast<uint8_t>((s + d) / 2);
  }
};

// One set prepared for one mode: fixed-point vertices, colour and flat level per triangle.
struct Prepared {
  std::vector<FXPVERTEX> v;
  std::vector<int> color;
  std::vector<int32_t> flat;
};

// Conversion happens here, ahead of the clock, so the timed loops only draw. The flat colour and
// level come from vertex 0 in every mode; with constC its level also replaces those of the other
// two vertices, so nothing varies across the triangle.
Prepared Prepare(const TriSet& s, bool constC) {
  Prepared p;
  p.v.resize(s.v.size());
  p.color.resize(static_cast<size_t>(s.count));
  p.flat.resize(static_cast<size_t>(s.count));
  for (int i = 0; i < s.count; ++i) {
    const int c0 = s.v[3 * i].c;
    for (int k = 0; k < 3; ++k)
      p.v[3 * i + k] = Convert(s.v[3 * i + k], constC ? c0 : s.v[3 * i + k].c);
    p.color[i] = c0;
    p.flat[i] = static_cast<int32_t>(static_cast<int64_t>(c0) * LEVELS * 65536 / 256);
  }
  return p;
}

bool oneByOne = false; // --one-by-one

// Draws the first `count` triangles of the set `passes` times over, one
// TestDrawTriangle (or TestDrawTriangle2) call per triangle, between
// BeginShapes and EndShapes as a frame's shapes are drawn (unless
// --one-by-one asks for each triangle set up on its own, as one drawn
// outside a frame is). The arguments that stay the same for the whole run
// are worked out once, so that for a set of one triangle the loop around
// the call stays small.
void DrawPass(G3DDRAW& draw, const Mode& m, const Prepared& p, int count, Resources& r, int passes = 1) {
  if (!oneByOne)
    draw.BeginShapes();
  IMAGE* const tex = m.faceMode == 2 ? &r.texture : nullptr;
  COLORTABLE* const blend = m.blend ? &r.blend : nullptr;
  COLORTABLE* const shade = &r.shade;
  COLORTABLE* const haze = m.haze ? &r.haze : nullptr;
  const int shadeMode = m.shadeMode, faceMode = m.faceMode;
  // Set on every call because one G3DDRAW serves all the cases, and the value left by a haze mode
  // would otherwise carry over into the next one.
  draw.hazing = m.haze ? 1 : 0;
  const FXPVERTEX* const first = p.v.data();
  const int32_t* const flat = p.flat.data();
  const int* const color = p.color.data();
  if (m.path == Path::Direct) {
    for (int pass = 0; pass < passes; ++pass) {
      const FXPVERTEX* v = first;
      for (int i = 0; i < count; ++i, v += 3)
        draw.TestDrawTriangle(&v[0], &v[1], &v[2], tex, flat[i], color[i], shadeMode, faceMode, blend, shade,
                              haze);
    }
  } else {
    for (int pass = 0; pass < passes; ++pass) {
      const FXPVERTEX* v = first;
      for (int i = 0; i < count; ++i, v += 3)
        draw.TestDrawTriangle2(&v[0], &v[1], &v[2], tex, flat[i], color[i], shadeMode, faceMode, blend, shade,
                               haze);
    }
  }
  if (!oneByOne)
    draw.EndShapes();
}

// Pixels one pass covers on each path: every triangle drawn alone, flat colour 1.
void CountPixels(TriSet* s, G3DDRAW& draw, Resources& r) {
  IMAGE image;
  image.Create(1, s->w, s->h);
  draw.SetDestination(&image);
  // Flat vertices are enough here, as coverage is counted with shading, texture, blending and haze
  // all off.
  const Prepared p = Prepare(*s, true);
  for (int path = 0; path < 2; ++path) {
    const Mode m{"", path == 0 ? Path::Direct : Path::EdgeTable, 0, 1, false, false, true};
    long long total = 0;
    for (int i = 0; i < s->count; ++i) {
      // Cleared before each triangle, so a pixel covered by several triangles counts once for
      // each. The total is therefore the drawing work of a pass and can exceed the size of the
      // image.
      image.Clear(0);
      Prepared one;
      one.v.assign(p.v.begin() + 3 * i, p.v.begin() + 3 * i + 3);
      one.color = {1};
      // The image is cleared to 0 and drawn in colour 1, so a byte other than zero marks a covered
      // pixel.
      one.flat = {0};
      DrawPass(draw, m, one, 1, r);
      const uint8_t* b = image.GetBuffer();
      for (int k = 0; k < s->w * s->h; ++k)
        total += b[k] != 0;
    }
    s->pixels[path] = total;
  }
  // The image is local to this function, so the drawing object must let go of it before it is
  // destroyed.
  draw.SetDestination(nullptr);
}

// Either a drawing case, with mode, set and image pointing at objects that main keeps alive, or a
// memory limit, with its own dst and src buffers. The best fields hold the fastest round so far.
struct Case {
  const Mode* mode = nullptr; // null: a limit
  TriSet* set = nullptr;
  IMAGE* image = nullptr;
  Prepared prepared;
  bool copy = false;
  int w = 0, h = 0;
  std::vector<uint8_t> dst, src;
  long long bestN = 0;
  // Starting below zero lets the first measured rate replace it.
  double bestSecs = 0.0, bestRate = -1.0;
};

double minTime = 0.3;
int repeats = 3;
bool verbose = false;

// Kept out of line so that a profiler can count the instructions of the timed draws alone.
[[gnu::noinline]] long long TimeCase(Case& c, G3DDRAW& draw, Resources& r, double* secs) {
  const TriSet& s = *c.set;
  // Small sets are repeated within one DrawPass call so that reading the clock and setting up
  // weigh little: the single bench triangle gets 256 passes and the 64 large ones get 4.
  int passes = s.count >= 256 ? 1 : 256 / s.count;
  const long long pixels = s.pixels[c.mode->path == Path::Direct ? 0 : 1];
  // Caps one call at roughly two million pixels so that it does not overrun minTime by much. If
  // fullscreen covers 786,432 pixels, its 128 passes drop to 2.
  if (passes > 1 && pixels > 0 && passes * pixels > 2000000)
    passes = std::max(1, static_cast<int>(2000000 / pixels));
  draw.SetDestination(c.image);
  // An untimed draw first, so that the caches hold this case's data when the clock starts.
  DrawPass(draw, *c.mode, c.prepared, s.count, r, passes);
  long long tris = 0;
  const double t0 = Now();
  double t;
  // The time is read after the draw it covers, so the count and the seconds describe the same
  // work, and at least one call is timed even with a minTime of 0.
  do {
    DrawPass(draw, *c.mode, c.prepared, s.count, r, passes);
    tris += static_cast<long long>(passes) * s.count;
    t = Now();
  } while (t - t0 < minTime);
  *secs = t - t0;
  return tris;
}

long long TimeLimit(Case& c, double* secs) {
  // Kept between calls so that successive fills write different values.
  static unsigned k = 0;
  const size_t n = static_cast<size_t>(c.w) * c.h;
  uint8_t* dst = c.dst.data();
  const uint8_t* src = c.src.data();
  auto once = [&] {
    if (c.copy)
      std::memcpy(dst, src, n);
    else
      std::memset(dst, static_cast<int>(k++ & 255), n);
    // Tells the compiler that the buffers may be read here, so it cannot drop a copy or fill whose
    // result is otherwise unused.
    __asm__ __volatile__("" : : "r"(dst), "r"(src) : "memory");
  };
  // Four untimed rounds bring the buffers into the caches before the clock starts.
  for (int i = 0; i < 4; ++i)
    once();
  long long bytes = 0;
  const double t0 = Now();
  double t;
  do {
    for (int i = 0; i < 16; ++i)
      once();
    bytes += 16 * static_cast<long long>(n);
    t = Now();
  } while (t - t0 < minTime);
  *secs = t - t0;
  return bytes;
}

void PrintCase(const Case& c) {
  if (c.mode != nullptr) {
    const TriSet& s = *c.set;
    // bestN is a whole number of passes times the triangle count, so the division is exact and
    // gives the passes drawn.
    const long long pixels = c.bestN / s.count * s.pixels[c.mode->path == Path::Direct ? 0 : 1];
    std::printf("corvandel mode=%s size=%s target=%dx%d api=%s tris=%lld pixels=%lld seconds=%.4f "
                "tris_per_s=%.0f mpix_per_s=%.2f\n",
                c.mode->name, s.name, s.w, s.h,
                c.mode->path == Path::Direct ? "TestDrawTriangle" : "TestDrawTriangle2", c.bestN, pixels,
                c.bestSecs, c.bestRate, static_cast<double>(pixels) / c.bestSecs / 1e6);
  } else {
    // Targets use one byte per pixel, so the same rate serves as bytes and as pixels per second.
    std::printf("limit %s target=%dx%d fb_bytes=%d bytes=%lld seconds=%.4f gb_per_s=%.2f mpix_per_s=%.1f\n",
                c.copy ? "memcpy" : "memset", c.w, c.h, c.w * c.h, c.bestN, c.bestSecs, c.bestRate / 1e9,
                c.bestRate / 1e6);
  }
  // Shows each result at once even when the output goes to a pipe or a file.
  std::fflush(stdout);
}

bool InList(const char* list, const char* name) {
  if (list == nullptr || std::strcmp(list, "all") == 0)
    return true;
  // Commas around both the list and the name make only whole names match: FLAT is not found in a
  // list that holds just FLAT_TRANS. Blanks after a comma are not skipped.
  const std::string l = std::string(",") + list + ",";
  return l.find(std::string(",") + name + ",") != std::string::npos;
}

// Named in the list itself ("all" and no list name only the shared sets).
bool Listed(const char* list, const char* name) {
  return list != nullptr && std::strcmp(list, "all") != 0 && InList(list, name);
}

constexpr int SHARED_SETS = 5; // the sets the peer draws too, then ours alone
constexpr int SET_COUNT = 7;

void Usage() {
  std::printf("usage: rasterbench [--quick] [--min-time S] [--repeats N] [--mode LIST] [--size LIST]\n"
              "                   [--no-limits] [--limits-only] [--verbose] [--one-by-one] [--list]\nmodes:");
  for (const Mode& m : MODES)
    std::printf(" %s", m.name);
  std::printf("\nsets: bench small medium large fullscreen (and, only when named: tiny dot)\n");
}

} // namespace

int main(int argc, char** argv) {
  const char* modeList = nullptr;
  const char* sizeList = nullptr;
  bool limits = true, cases = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* val = i + 1 < argc ? argv[i + 1] : nullptr;
    // Returns the option's value and steps i past it, so the loop does not take the value for an
    // option. Without a value the program ends with status 2.
    auto need = [&]() {
      if (val == nullptr) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      ++i;
      return val;
    };
    if (a == "--quick") {
      // Options take effect in the order given, so a later --min-time or --repeats overrides the
      // quick settings, and an earlier one is overridden.
      minTime = 0.05;
      repeats = 2;
    } else if (a == "--min-time") {
      minTime = std::atof(need());
    } else if (a == "--repeats") {
      repeats = std::max(1, std::atoi(need()));
    } else if (a == "--mode") {
      modeList = need();
    } else if (a == "--size") {
      sizeList = need();
    } else if (a == "--no-limits") {
      limits = false;
    } else if (a == "--limits-only") {
      cases = false;
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--one-by-one") {
      oneByOne = true;
    } else if (a == "--list" || a == "--help") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }

  // The first SHARED_SETS entries must be the shared ones, since main tells the rest apart by
  // index, and SET_COUNT must match the number of rows.
  TriSet sets[] = {
      {"bench", 320, 200, 0, 0, 1, 0, {}, {}},
      {"small", 320, 200, 8, 8, 4096, 1001, {}, {}},
      {"medium", 320, 200, 32, 32, 1024, 1002, {}, {}},
      {"large", 640, 480, 200, 150, 64, 1003, {}, {}},
      {"fullscreen", 1024, 768, 0, 0, 2, 0, {}, {}},
      // Not shared with the peer: the triangles of a dense mesh's frame, a
      // pixel or a few each (boxes 2 x 2 and 1 x 1), run only when asked for.
      {"tiny", 320, 200, 2, 2, 4096, 1004, {}, {}},
      {"dot", 320, 200, 1, 1, 4096, 1005, {}, {}},
  };
  Resources resources;
  G3DDRAW draw;
  // Created at full size because cases keep pointers to the elements, which growing the vector
  // would invalidate.
  std::vector<IMAGE> images(SET_COUNT);
  std::vector<Case> all;
  all.reserve(128);
  if (cases) {
    for (int j = 0; j < SET_COUNT; ++j) {
      TriSet& s = sets[j];
      if (!InList(sizeList, s.name) || (j >= SHARED_SETS && !Listed(sizeList, s.name)))
        continue;
      MakeSet(&s);
      // Needs the triangles from MakeSet and must come before any timing, as TimeCase picks its
      // passes from the pixel counts.
      CountPixels(&s, draw, resources);
      std::printf("set size=%s target=%dx%d tris=%d pixels=%lld px_per_tri=%.2f edge_table_pixels=%lld\n",
                  s.name, s.w, s.h, s.count, s.pixels[0], static_cast<double>(s.pixels[0]) / s.count,
                  s.pixels[1]);
      images[j].Create(1, s.w, s.h);
      images[j].Clear(0);
      for (const Mode& m : MODES) {
        if (!InList(modeList, m.name))
          continue;
        Case c;
        c.mode = &m;
        c.set = &s;
        c.image = &images[j];
        c.prepared = Prepare(s, m.constC);
        all.push_back(std::move(c));
      }
    }
  }
  if (limits) {
    const int lim[3][2] = {{320, 200}, {640, 480}, {1024, 768}};
    for (const auto& l : lim)
      for (int q = 0; q < 2; ++q) {
        Case c;
        c.copy = q != 0;
        c.w = l[0];
        c.h = l[1];
        c.dst.assign(static_cast<size_t>(l[0]) * l[1], 0);
        c.src.assign(static_cast<size_t>(l[0]) * l[1], 0x5A);
        all.push_back(std::move(c));
      }
  }
  std::fflush(stdout);
  { // settle the clock before the first case
    IMAGE warm;
    warm.Create(1, 320, 200);
    // A set of its own, so the warm-up draws the same thing whatever modes and sizes were asked
    // for, even with --limits-only.
    TriSet medium{"medium", 320, 200, 32, 32, 1024, 1002, {}, {}};
    MakeSet(&medium);
    const Prepared p = Prepare(medium, false);
    draw.SetDestination(&warm);
    const double t0 = Now();
    while (Now() - t0 < 0.25)
      DrawPass(draw, MODES[6], p, medium.count, resources);
  }
  // Each round goes through all the cases instead of repeating one case in a row, so a short
  // disturbance of the machine is unlikely to spoil every repeat of the same case.
  for (int round = 0; round < repeats; ++round) {
    for (Case& c : all) {
      double secs = 0.0;
      const long long n = c.mode != nullptr ? TimeCase(c, draw, resources, &secs) : TimeLimit(c, &secs);
      const double rate = static_cast<double>(n) / secs;
      if (verbose)
        std::printf("# repeat %d %s rate=%.0f\n", round + 1, c.mode != nullptr ? c.mode->name : "limit",
                    rate);
      if (rate > c.bestRate) {
        c.bestRate = rate;
        c.bestSecs = secs;
        c.bestN = n;
      }
      // In the last round each case is printed right after its final measurement, when its best
      // can no longer change.
      if (round == repeats - 1)
        PrintCase(c);
    }
  }
  return 0;
}
