// ctable_bench: the colour-table builders with the exhaustive nearest-colour
// search and with the fast one, in the same run, on one palette. Prints both
// times and their ratio for each table and fails if the bytes differ.
//   ctable_bench [PALETTE-SOURCE]   (default builtin:ramps; random:SEED makes a
//                                    palette of random colours from the seed)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "graphics/colortable.h"
#include "tools/palettesource.h"

namespace {

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool SameTable(const COLORTABLE& a, const COLORTABLE& b) {
  if (a.GetTableType() == 0 || a.GetTableType() != b.GetTableType() || a.GetNumLevels() != b.GetNumLevels() ||
      a.GetLevelSize() != b.GetLevelSize())
    return false;
  size_t size = static_cast<size_t>(a.GetNumLevels()) * static_cast<size_t>(a.GetLevelSize());
  return std::memcmp(a.GetTable(), b.GetTable(), size) == 0;
}

// Times one table both ways, the two builds taken in turn three times and
// the best time of each kept, so that a machine busy for a moment slows
// neither side alone.
bool Measure(const char* name, const RGBPALETTE& palette, const std::function<void(COLORTABLE&)>& build) {
  COLORTABLE exhaustive, fast;
  exhaustive.CopyPalette(&palette);
  exhaustive.SetColorSearch(COLORSEARCH::Exhaustive);
  fast.CopyPalette(&palette);
  double slow = 1e30, quick = 1e30;
  for (int run = 0; run < 3; ++run) {
    slow = std::min(slow, Seconds([&] { build(exhaustive); }));
    quick = std::min(quick, Seconds([&] { build(fast); }));
  }
  bool same = SameTable(exhaustive, fast);
  std::printf("%-18s exhaustive %9.3f ms   fast %8.3f ms   ratio %7.1fx   bytes %s\n", name, slow * 1e3,
              quick * 1e3, slow / quick, same ? "identical" : "DIFFERENT");
  return same;
}

// 768 random bytes from a 32-bit linear congruential sequence.
RGBPALETTE RandomPalette(uint32_t seed) {
  RGBPALETTE p;
  for (int i = 0; i < PALETTE_BYTES; ++i) {
    seed = seed * 1664525u + 1013904223u;
    p.GetEntry()[i] = static_cast<uint8_t>(seed >> 24);
  }
  return p;
}

} // namespace

int main(int argc, char* argv[]) {
  std::string source = argc > 1 ? argv[1] : "builtin:ramps";
  RGBPALETTE palette;
  std::string error;
  if (source.rfind("random:", 0) == 0) {
    palette = RandomPalette(static_cast<uint32_t>(std::strtoul(source.c_str() + 7, nullptr, 10)));
  } else if (!LoadPaletteSource(source, palette, error)) {
    std::fprintf(stderr, "ctable_bench: %s\n", error.c_str());
    return 1;
  }
  std::printf("palette: %s\n", source.c_str());
  bool ok = Measure("shade, 32 levels", palette, [](COLORTABLE& t) { t.CreateShadeTable(32, 0, 100); });
  ok = Measure("haze, 16 levels", palette,
               [](COLORTABLE& t) {
                 t.CreateHazeTable(RGBCOLOR{128, 128, 160}, 16);
               }) &&
       ok;
  ok =
      Measure("blend, 10 levels", palette, [](COLORTABLE& t) { t.CreateBlendTable(10, 0.0f, 100.0f); }) && ok;
  return ok ? 0 : 1;
}
