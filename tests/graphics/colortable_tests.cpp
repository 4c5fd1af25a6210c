// COLORTABLE: the builders' levels and exact colours, cancelling, the file
// and its rejections, and the fast search against the exhaustive one.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/colormatcher.h"
#include "graphics/colortable.h"
#include "platform/globals.h"
#include "tests/support/testsupport.h"

using testsupport::TempPath;
using testsupport::WriteFile;

namespace {

using Bytes = std::vector<uint8_t>;

// A linear congruential generator, so a seed gives the same palette in every run. The top byte is
// taken because the low bits of such a generator repeat after short periods.
RGBPALETTE RandomPalette(uint32_t seed) {
  RGBPALETTE p;
  for (int i = 0; i < PALETTE_BYTES; ++i) {
    seed = seed * 1664525u + 1013904223u;
    p.GetEntry()[i] = static_cast<uint8_t>(seed >> 24);
  }
  return p;
}

// Every colour twice (entries 2k and 2k + 1 equal), so every answer is a tie.
RGBPALETTE PairedPalette() {
  // Copies each even entry to the odd one after it. The lower index wins a tie, so an odd index as
  // an answer is an error.
  RGBPALETTE p = RandomPalette(7);
  for (int i = 0; i < PALETTE_ENTRIES; i += 2)
    p.SetEntry(i + 1, p.GetColor(i));
  return p;
}

// Eight colours, the rest of the entries repeat them: many far ties.
RGBPALETTE FewColorsPalette() {
  // As 5 and 8 have no common factor, any eight entries in a row hold all eight colours (0, 5, 2,
  // 7, 4, 1, 6, 3), and equal colours lie 8 indices apart.
  RGBPALETTE p;
  const RGBCOLOR few[8] = {{0, 0, 0},       {255, 0, 0},     {0, 255, 0},   {0, 0, 255},
                           {255, 255, 255}, {128, 128, 128}, {255, 255, 0}, {16, 16, 16}};
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    p.SetEntry(i, few[(i * 5) % 8]);
  return p;
}

// Entry 0 lies just as far from the corner (15, 15, 15) of its cell as entry 1,
// from beyond the cell: it must still be found there, as the lower index.
RGBPALETTE CornerTiePalette() {
  RGBPALETTE p;
  // White is 240 away from the corner in each channel, the two entries set below only 15, so
  // nothing else competes with them.
  std::memset(p.GetEntry(), 255, PALETTE_BYTES);
  p.SetEntry(0, RGBCOLOR{30, 30, 30});
  p.SetEntry(1, RGBCOLOR{0, 0, 0});
  return p;
}

// Entry 200 lies inside the block of (17, 20, 20) and entry 5 outside it,
// both 6 away from that colour: the search meets 200 first and must still
// answer 5, the lower index.
RGBPALETTE BlockTiePalette() {
  RGBPALETTE p;
  std::memset(p.GetEntry(), 250, PALETTE_BYTES);
  p.SetEntry(5, RGBCOLOR{11, 20, 20});
  p.SetEntry(200, RGBCOLOR{23, 20, 20});
  return p;
}

// Entry i is the grey of level i. Also used by the tests in which the colours do not matter, such
// as those of progress and refusals.
RGBPALETTE GreyPalette() {
  RGBPALETTE p;
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    p.SetEntry(i, RGBCOLOR{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  return p;
}

// All entries tie for every colour, so the lowest index, 0, is the only right answer.
RGBPALETTE OneColorPalette() {
  RGBPALETTE p;
  std::memset(p.GetEntry(), 90, PALETTE_BYTES);
  return p;
}

// A palette of distinct colours with known entries for the hand-checked cases.
RGBPALETTE KnownPalette() {
  // Entry 10 gives whole numbers at quarter steps, entry 11 has a channel already at its limit,
  // and entry 12 gives blends that need rounding. The other entries are random and may lie nearer
  // to a computed colour, which is why the tests compare with Nearest and not with a fixed index.
  RGBPALETTE p = RandomPalette(99);
  p.SetEntry(10, RGBCOLOR{200, 100, 40});
  p.SetEntry(11, RGBCOLOR{255, 0, 0});
  p.SetEntry(12, RGBCOLOR{0, 50, 255});
  return p;
}

// Empty when there is no table, so two missing tables compare equal; callers have to check
// separately that a build took place.
Bytes TableBytes(const COLORTABLE& t) {
  if (t.GetTable() == nullptr)
    return {};
  return Bytes(t.GetTable(), t.GetTable() + static_cast<size_t>(t.GetNumLevels()) * t.GetLevelSize());
}

// The reference answer, taken from the palette itself. The casts keep only the low 8 bits, so the
// channels must already lie in 0 to 255.
int Nearest(const RGBPALETTE& p, int r, int g, int b) {
  return p.GetRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// Shade and haze levels have 256 bytes, one for each palette entry.
int Shade(const COLORTABLE& t, int level, int colour) {
  return t.GetTable()[level * 256 + colour];
}
// A blend level has 256 x 256 bytes, the first colour choosing the row. Level 1, colours 10 and 12
// is byte 65536 + 2560 + 12 = 68108.
int Blend(const COLORTABLE& t, int level, int i, int j) {
  return t.GetTable()[level * 65536 + i * 256 + j];
}

// One way to fill a table, run on two tables alike. It is a plain function pointer, so the lambdas
// given for it cannot capture anything.
struct Build {
  const char* what;
  void (*make)(COLORTABLE&);
};

void Compare(const RGBPALETTE& palette, const char* name, const std::vector<Build>& builds) {
  for (const Build& b : builds) {
    COLORTABLE fast, reference;
    fast.CopyPalette(&palette);
    reference.CopyPalette(&palette);
    // Must come before the build, which does the searching. The other table keeps the default
    // search.
    reference.SetColorSearch(COLORSEARCH::Exhaustive);
    b.make(fast);
    b.make(reference);
    // The builders' results are dropped inside the lambdas. Without this check two failed builds
    // would pass as equal.
    ASSERT_NE(reference.GetTableType(), 0) << name << ": " << b.what;
    EXPECT_EQ(fast.GetTableType(), reference.GetTableType()) << name << ": " << b.what;
    EXPECT_TRUE(TableBytes(fast) == TableBytes(reference)) << name << ": " << b.what;
  }
}

// The shade ranges cover darkening down to black and brightening beyond 100 percent, one of them
// with its percentages in falling order. The five-level haze gives steps that do not divide
// evenly.
const std::vector<Build> kSmallBuilds = {
    {"shade 32, 0..100", [](COLORTABLE& t) { t.CreateShadeTable(32, 0, 100); }},
    {"shade 16, 50..250", [](COLORTABLE& t) { t.CreateShadeTable(16, 250, 50); }},
    {"haze grey 16",
     [](COLORTABLE& t) {
       t.CreateHazeTable(RGBCOLOR{128, 128, 140}, 16);
     }},
    {"haze white 5",
     [](COLORTABLE& t) {
       t.CreateHazeTable(RGBCOLOR{255, 255, 255}, 5);
     }},
    {"blend 2, 25..75", [](COLORTABLE& t) { t.CreateBlendTable(2, 25.0f, 75.0f); }},
};

// The callback receives nothing but the percentage, so its counters and its limit are globals
// shared with the tests. ResetProgress must run before each build that is measured, or the counts
// add up.
int progressCalls = 0;
float lastPercent = 0.0f;
float cancelAt = 1000.0f;
// A result other than 0 asks the builder to stop. With the limit at 1000 this never happens, as
// the percentage ends at 100.
int CountProgress(float percent) {
  ++progressCalls;
  lastPercent = percent;
  return percent >= cancelAt ? 1 : 0;
}

void ResetProgress(float cancel) {
  progressCalls = 0;
  lastPercent = 0.0f;
  cancelAt = cancel;
}

// A name field of 128 bytes, then type, level size and level count as little-endian integers: 140
// bytes before the payload. Every payload byte is 5, so table and palette bytes look the same and
// only the length matters.
std::string TableFile(int type, int levelSize, int levels, size_t payload) {
  std::string s("coltable");
  s.resize(128, '\0');
  for (int v : {type, levelSize, levels})
    for (int i = 0; i < 4; ++i)
      s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  return s + std::string(payload, '\x05');
}

} // namespace

TEST(ColorTable, ShadeLevelsRiseFromTheLowerPercentage) {
  RGBPALETTE p = KnownPalette();
  COLORTABLE t;
  t.CopyPalette(&p);
  // Four levels over 0 to 100 step by 25: 0, 25, 50 and 75 percent. The upper percentage itself is
  // not reached.
  ASSERT_EQ(t.CreateShadeTable(4, 0, 100), 1);
  EXPECT_EQ(t.GetTableType(), COLORTABLE::TYPE_SHADE);
  EXPECT_EQ(t.GetNumLevels(), 4);
  EXPECT_EQ(t.GetLevelSize(), 256);
  int black = Nearest(p, 0, 0, 0);
  for (int c = 0; c < 256; ++c)
    ASSERT_EQ(Shade(t, 0, c), black) << c;
  // (200, 100, 40) at 0.25, 0.5, 0.75.
  EXPECT_EQ(Shade(t, 1, 10), Nearest(p, 50, 25, 10));
  EXPECT_EQ(Shade(t, 2, 10), Nearest(p, 100, 50, 20));
  EXPECT_EQ(Shade(t, 3, 10), Nearest(p, 150, 75, 30));
}

// Two levels over 100 to 200 are 100 and 150 percent. The arguments may come in either order,
// since the lower one is where the levels start.
TEST(ColorTable, ShadeAboveFullBrightnessGoesTowardWhiteInEitherOrder) {
  RGBPALETTE p = KnownPalette();
  COLORTABLE high, swapped;
  high.CopyPalette(&p);
  swapped.CopyPalette(&p);
  ASSERT_EQ(high.CreateShadeTable(2, 200, 100), 1);
  ASSERT_EQ(swapped.CreateShadeTable(2, 100, 200), 1);
  EXPECT_EQ(TableBytes(high), TableBytes(swapped));
  for (int c = 0; c < 256; ++c) {
    RGBCOLOR colour = p.GetColor(c);
    ASSERT_EQ(Shade(high, 0, c), Nearest(p, colour.red, colour.green, colour.blue)) << c;
  }
  EXPECT_EQ(Shade(high, 0, 11), 11);
  EXPECT_EQ(Shade(high, 1, 11), Nearest(p, 255, 127, 127)); // pure red at 1.5
  // Red would be 300 and stops at 255, while green and blue get their plain 1.5 times, 150 and 60.
  // In pure red above, the two zero channels rise to 127 instead.
  EXPECT_EQ(Shade(high, 1, 10), Nearest(p, 255, 150, 60));
  // Negative percentages are raised to 0.
  COLORTABLE negative;
  negative.CopyPalette(&p);
  ASSERT_EQ(negative.CreateShadeTable(1, -50, -10), 1);
  EXPECT_EQ(Shade(negative, 0, 10), Nearest(p, 0, 0, 0));
}

// Level k of n has (k + 1) / n of the colour and the rest of the haze. Unlike a shade table, the
// last level is the full colour, and pure haze does not occur.
TEST(ColorTable, HazeMovesFromTheHazeColourToTheColour) {
  RGBPALETTE p = KnownPalette();
  COLORTABLE one, four;
  one.CopyPalette(&p);
  four.CopyPalette(&p);
  ASSERT_EQ(one.CreateHazeTable(RGBCOLOR{100, 200, 30}, 1), 1);
  EXPECT_EQ(one.GetTableType(), COLORTABLE::TYPE_HAZE);
  // The only level is the last one too, so the haze colour must leave no trace.
  for (int c = 0; c < 256; ++c) {
    RGBCOLOR colour = p.GetColor(c);
    ASSERT_EQ(Shade(one, 0, c), Nearest(p, colour.red, colour.green, colour.blue)) << c;
  }
  ASSERT_EQ(four.CreateHazeTable(RGBCOLOR{0, 0, 0}, 4), 1);
  EXPECT_EQ(Shade(four, 0, 10), Nearest(p, 50, 25, 10));
  EXPECT_EQ(Shade(four, 1, 10), Nearest(p, 100, 50, 20));
  EXPECT_EQ(Shade(four, 2, 10), Nearest(p, 150, 75, 30));
  EXPECT_EQ(Shade(four, 3, 10), 10);
  // Building again on the same object replaces the table. For pure red in white haze, green and
  // blue fall from 255 by a third at each level: 170, 85, 0.
  ASSERT_EQ(four.CreateHazeTable(RGBCOLOR{255, 255, 255}, 3), 1);
  EXPECT_EQ(Shade(four, 0, 11), Nearest(p, 255, 170, 170));
  EXPECT_EQ(Shade(four, 1, 11), Nearest(p, 255, 85, 85));
}

TEST(ColorTable, BlendMixesTheTwoColours) {
  RGBPALETTE p = KnownPalette();
  COLORTABLE half;
  half.CopyPalette(&p);
  // One level takes only the starting percentage, 50. Halfway between (200, 100, 40) and (0, 50,
  // 255) is (100, 75, 147.5), and the fraction is dropped.
  ASSERT_EQ(half.CreateBlendTable(1, 50.0f, 100.0f), 1);
  EXPECT_EQ(half.GetTableType(), COLORTABLE::TYPE_BLEND);
  EXPECT_EQ(half.GetLevelSize(), 65536);
  EXPECT_EQ(Blend(half, 0, 10, 12), Nearest(p, 100, 75, 147));
  EXPECT_EQ(Blend(half, 0, 12, 10), Nearest(p, 100, 75, 147));
  // A colour blended with itself must stay the same, though the answer may be a lower entry of
  // equal colour.
  for (int i = 0; i < 256; ++i) {
    RGBCOLOR c = p.GetColor(i);
    ASSERT_EQ(Blend(half, 0, i, i), Nearest(p, c.red, c.green, c.blue)) << i;
  }
  // 150 becomes 100 and -5 becomes 0: level 0 is the second colour, level 1 half way.
  COLORTABLE limited;
  limited.CopyPalette(&p);
  // After limiting, the range is 0 to 100 in two levels, 0 and 50 percent. The percentage is the
  // share of the first colour, so at level 0 only the second one counts.
  ASSERT_EQ(limited.CreateBlendTable(2, 150.0f, -5.0f), 1);
  EXPECT_EQ(Blend(limited, 0, 10, 12), 12);
  EXPECT_EQ(Blend(limited, 0, 12, 10), 10);
  EXPECT_EQ(Blend(limited, 1, 10, 12), Nearest(p, 100, 75, 147));
  EXPECT_EQ(Blend(limited, 1, 10, 11), Nearest(p, 227, 50, 20));
}

// The index is an entry of the foreign palette, the value an entry of the table's own. Foreign
// entry 0 is pure red, which the display palette has at 11.
TEST(ColorTable, MatchTableMapsForeignColours) {
  RGBPALETTE display = KnownPalette();
  RGBPALETTE foreign = RandomPalette(5);
  foreign.SetEntry(0, RGBCOLOR{255, 0, 0});
  COLORTABLE t;
  t.CopyPalette(&display);
  ASSERT_EQ(t.CreateMatchTable(&foreign), 1);
  EXPECT_EQ(t.GetTableType(), COLORTABLE::TYPE_MATCH);
  EXPECT_EQ(t.GetNumLevels(), 1);
  EXPECT_EQ(t.GetTable()[0], 11);
  for (int c = 0; c < 256; ++c) {
    RGBCOLOR f = foreign.GetColor(c);
    ASSERT_EQ(t.GetTable()[c], Nearest(display, f.red, f.green, f.blue)) << c;
  }
  EXPECT_EQ(t.CreateMatchTable(nullptr), 0);
}

TEST(ColorTable, ZeroLevelsAreRefusedAndTheTableIsKept) {
  RGBPALETTE p = GreyPalette();
  COLORTABLE t;
  t.CopyPalette(&p);
  ASSERT_EQ(t.CreateShadeTable(3, 0, 100), 1);
  Bytes before = TableBytes(t);
  for (int levels : {0, -2}) {
    // Cleared in each round, so the code read after the shade call cannot be left from the round
    // before.
    errorHandler.SetError(ERROR_NONE);
    EXPECT_EQ(t.CreateShadeTable(levels, 0, 100), 0);
    EXPECT_EQ(errorHandler.GetError(), ERROR_INVALID);
    EXPECT_EQ(t.CreateHazeTable(RGBCOLOR{}, levels), 0);
    EXPECT_EQ(t.CreateBlendTable(levels, 0.0f, 100.0f), 0);
    // The level count must be refused before the old table is given up: type and bytes are still
    // those of the three-level shade table.
    EXPECT_EQ(t.GetTableType(), COLORTABLE::TYPE_SHADE);
    EXPECT_EQ(TableBytes(t), before);
  }
}

TEST(ColorTable, ProgressReachesOneHundredAndCancelStopsTheBuild) {
  RGBPALETTE p = GreyPalette();
  COLORTABLE t;
  t.CopyPalette(&p);
  t.SetProcessIndicator(CountProgress);
  ResetProgress(1000.0f);
  ASSERT_EQ(t.CreateShadeTable(4, 0, 100), 1);
  // One call for each of the 256 colours, whatever the number of levels: the two-level haze below
  // gives the same count.
  EXPECT_EQ(progressCalls, 256);
  EXPECT_FLOAT_EQ(lastPercent, 100.0f);
  ResetProgress(1000.0f);
  ASSERT_EQ(t.CreateHazeTable(RGBCOLOR{1, 2, 3}, 2), 1);
  EXPECT_EQ(progressCalls, 256);

  ResetProgress(50.0f);
  EXPECT_EQ(t.CreateHazeTable(RGBCOLOR{1, 2, 3}, 2), 0);
  // Call n reports n / 256 of the work, so 50 percent is reached at call 128.
  EXPECT_EQ(progressCalls, 128);
  EXPECT_EQ(t.GetTableType(), COLORTABLE::TYPE_EMPTY);
  ResetProgress(10.0f);
  EXPECT_EQ(t.CreateBlendTable(1, 0.0f, 100.0f), 0);
  // A blend reports once for each of its 65536 colour pairs. Ten percent is 6553.6, so call 6554
  // is the first to reach the limit.
  EXPECT_EQ(progressCalls, 6554);
  // A cancelled build leaves its memory but has type empty, so the type, not the pointer, tells
  // whether a table can be used.
  EXPECT_EQ(t.GetTableType(), COLORTABLE::TYPE_EMPTY);
  EXPECT_NE(t.GetTable(), nullptr); // partly filled, left for the caller
  t.SetProcessIndicator(nullptr);
}

// The palettes are chosen for ties and crowded or empty regions, where a search that skips entries
// could answer with another index of equal distance.
TEST(ColorTable, FastSearchGivesTheExhaustiveSearchsTables) {
  Compare(RandomPalette(1), "random", kSmallBuilds);
  Compare(PairedPalette(), "paired", kSmallBuilds);
  Compare(FewColorsPalette(), "few colours", kSmallBuilds);
  Compare(GreyPalette(), "grey", kSmallBuilds);
  Compare(OneColorPalette(), "one colour", kSmallBuilds);
  Compare(RandomPalette(2), "random, ten-level blend",
          {{"blend 10, 0..100", [](COLORTABLE& t) { t.CreateBlendTable(10, 0.0f, 100.0f); }},
           {"blend 3, 90..10", [](COLORTABLE& t) { t.CreateBlendTable(3, 90.0f, 10.0f); }}});
}

TEST(ColorTable, FastSearchOnARealImagePalette) {
  CORV_REQUIRE_FIXTURES();
  std::string bytes = testsupport::ReadFile(testsupport::FixturesDir() + "/real/pcx/allegro.pcx.ref.bin");
  // Guards the memcpy below, which takes the palette from the start of the reference file.
  ASSERT_GE(bytes.size(), 768u);
  RGBPALETTE p;
  std::memcpy(p.GetEntry(), bytes.data(), PALETTE_BYTES);
  Compare(p, "allegro.pcx", kSmallBuilds);
}

TEST(ColorTable, MatcherAgreesAtCellEdgesAndCorners) {
  for (const RGBPALETTE& p :
       {RandomPalette(3), PairedPalette(), FewColorsPalette(), CornerTiePalette(), BlockTiePalette()}) {
    COLORMATCHER matcher(p);
    // Mostly pairs on either side of multiples of 16, where a colour changes cell, plus both ends
    // of the range. 15 and the pair 17, 20 also reach the tie colours of CornerTiePalette and
    // BlockTiePalette.
    const int values[] = {0, 1, 15, 16, 17, 20, 31, 32, 63, 64, 127, 128, 239, 240, 254, 255};
    for (int r : values)
      for (int g : values)
        for (int b : values)
          ASSERT_EQ(matcher.GetClosestColor(r, g, b), Nearest(p, r, g, b)) << r << "," << g << "," << b;
  }
}

TEST(ColorTable, FileRoundTrip) {
  RGBPALETTE p = RandomPalette(11);
  COLORTABLE t;
  t.CopyPalette(&p);
  ASSERT_EQ(t.CreateHazeTable(RGBCOLOR{10, 20, 30}, 3), 1);
  std::string path = TempPath("haze.tab");
  ASSERT_EQ(t.Save(path.c_str()), 1);
  std::string bytes = testsupport::ReadFile(path);
  // 140 bytes of header, three levels of 256 bytes and the palette of 768, which is saved along
  // with the table.
  ASSERT_EQ(bytes.size(), 140u + 3 * 256 + 768);
  EXPECT_EQ(bytes.compare(0, 9, std::string("coltable\0", 9)), 0);
  EXPECT_EQ(bytes[128], 3);
  // The level size fills bytes 132 to 135, low byte first: 256 is 00 01 00 00, so the 1 stands at
  // 133.
  EXPECT_EQ(bytes[133], 1); // level size 256
  EXPECT_EQ(bytes[136], 3);
  COLORTABLE loaded;
  ASSERT_EQ(loaded.Load(path.c_str()), 1);
  EXPECT_EQ(loaded.GetTableType(), COLORTABLE::TYPE_HAZE);
  EXPECT_EQ(loaded.GetNumLevels(), 3);
  EXPECT_EQ(TableBytes(loaded), TableBytes(t));
  EXPECT_EQ(loaded.GetPalette()->IsIdentical(p), 1);

  COLORTABLE empty;
  std::string none = TempPath("empty.tab");
  // A table never built must be refused before the file is opened for writing, or an empty file
  // would remain.
  EXPECT_EQ(empty.Save(none.c_str()), 0);
  EXPECT_FALSE(std::ifstream(none).good());
}

TEST(ColorTable, BadFilesAreRefused) {
  std::string wrongHeader = TableFile(2, 256, 1, 256 + 768);
  wrongHeader[0] = 'C';
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each entry breaks one rule: the name, the length, the level count, or the level size that goes
  // with the type (65536 for blend, 256 for shade). The cut at 134 falls inside the level size,
  // and the huge count claims far more than the file holds.
  const std::vector<Case> cases = {
      {"wrong header", wrongHeader},
      {"short header", TableFile(2, 256, 1, 0).substr(0, 100)},
      {"no counts", TableFile(2, 256, 1, 0).substr(0, 134)},
      {"truncated in the palette", TableFile(2, 256, 1, 256 + 767)},
      {"truncated in the table", TableFile(2, 256, 2, 300)},
      {"huge level count", TableFile(4, 65536, 2000000000, 65536 + 768)},
      {"zero levels", TableFile(2, 256, 0, 768)},
      {"negative levels", TableFile(2, 256, -1, 768)},
      {"blend with colour-sized levels", TableFile(4, 256, 1, 256 + 768)},
      {"shade with blend-sized levels", TableFile(2, 65536, 1, 65536 + 768)},
      {"type 0", TableFile(0, 256, 1, 256 + 768)},
      {"type 5", TableFile(5, 256, 1, 256 + 768)},
  };
  RGBPALETTE p = GreyPalette();
  for (const Case& c : cases) {
    std::string path = WriteFile(TempPath("bad.tab"), c.bytes);
    COLORTABLE t;
    t.CopyPalette(&p);
    EXPECT_EQ(t.Load(path.c_str()), 0) << c.what;
    // A refused file must leave neither a table nor a type, so that nothing half read can be used.
    EXPECT_EQ(t.GetTable(), nullptr) << c.what;
    EXPECT_EQ(t.GetTableType(), COLORTABLE::TYPE_EMPTY) << c.what;
  }
  COLORTABLE t;
  EXPECT_EQ(t.Load(TempPath("missing.tab").c_str()), 0);
  // The control case: two levels of 256 plus the palette load, and byte 511, the last of the
  // second level, has arrived.
  std::string good = WriteFile(TempPath("good.tab"), TableFile(2, 256, 2, 512 + 768));
  ASSERT_EQ(t.Load(good.c_str()), 1);
  EXPECT_EQ(t.GetNumLevels(), 2);
  EXPECT_EQ(t.GetTable()[511], 5);
}

TEST(ColorTable, LevelsOutsideTheTableAreNotHandedOut) {
  COLORTABLE t;
  EXPECT_EQ(t.GetLevel(0), nullptr);
  RGBPALETTE p = GreyPalette();
  t.CopyPalette(&p);
  ASSERT_EQ(t.CreateShadeTable(3, 0, 100), 1);
  EXPECT_EQ(t.GetLevel(0), t.GetTable());
  // Levels lie one after another, 256 bytes each, so level 2 starts at 512. Level 3 would be the
  // first past the end and gives null, as does any level before a table is built.
  EXPECT_EQ(t.GetLevel(2), t.GetTable() + 512);
  EXPECT_EQ(t.GetLevel(3), nullptr);
  EXPECT_EQ(t.GetLevel(-1), nullptr);
  t.Destroy();
  EXPECT_EQ(t.GetNumLevels(), 0);
  EXPECT_EQ(t.GetTableType(), COLORTABLE::TYPE_EMPTY);
  EXPECT_EQ(t.GetPalette()->IsIdentical(p), 1); // the palette outlives the table
}
