// COLORTABLE: the four builders, the colour-table file and safe level access.
#include "graphics/colortable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "graphics/colormatcher.h"
#include "platform/filereplace.h"
#include "platform/globals.h"
#include "platform/pc/littleendian.h"

namespace {

// The fixed part is 128 bytes; three 4-byte counts follow at offsets 128, 132 and 136, so the
// table's bytes begin at offset 140.
constexpr int kHeaderSize = 128;
// Nine bytes with the terminating zero. Saving writes all nine, loading compares only the first
// eight.
constexpr char kHeaderText[] = "coltable";
// Both steps are exact in binary floating point, so the running sums pick up no rounding: 256
// steps of 0.390625 end at exactly 100, and so do 65536 of the smaller ones.
constexpr float kPercentPerColor = 0.390625f; // 100 / 256
constexpr float kPercentPerPair = 100.0f / 65536.0f;

// The plain search: every palette entry's distance, compared as doubles.
struct EXHAUSTIVESEARCH {
  const RGBPALETTE& palette;
  int operator()(int r, int g, int b) const {
    return palette.GetClosestColor(
        RGBCOLOR{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  }
};

// Holds the matcher by reference: a lookup may fill the matcher's lists, which the const call
// operator could not do to a member held by value, and lists worked out for one colour serve the
// later ones.
struct FASTSEARCH {
  COLORMATCHER& matcher;
  int operator()(int r, int g, int b) const { return matcher.GetClosestColor(r, g, b); }
};

// A computed component truncated toward zero and held to 0..255. The limits
// are applied before the conversion so that no value is out of the int range
// (written as min and max, which compile without branches; NaN gives 0).
int Component(double value) {
  // The order of the arguments matters: std::max returns its first argument when the comparison is
  // false, as it is for NaN. Swapped, NaN would reach the min and come out as 255.
  return static_cast<int>(std::min(255.0, std::max(0.0, value)));
}

int Component(float value) {
  return static_cast<int>(std::min(255.0f, std::max(0.0f, value)));
}

// The palette's indices ordered along a curve through the colour cube (the
// bits of red, green and blue interleaved), ties in index order.
void CubeOrder(const uint8_t* entry, int order[PALETTE_ENTRIES]) {
  uint32_t key[PALETTE_ENTRIES];
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    uint32_t k = 0;
    // Builds a 24-bit key from the highest bits down, one bit each of red, green and blue per
    // round, so colours that share their high bits in all three components sort close together.
    // Pure red (255, 0, 0) gives the pattern 100 eight times, 0x924924.
    for (int bit = 7; bit >= 0; --bit)
      for (int c = 0; c < 3; ++c)
        k = (k << 1) | ((entry[3 * i + c] >> bit) & 1u);
    key[i] = k;
    order[i] = i;
  }
  std::stable_sort(order, order + PALETTE_ENTRIES, [&](int a, int b) { return key[a] < key[b]; });
}

// The file's counts are signed 32-bit numbers.
void PutInt32(uint8_t* p, int32_t value) {
  le::Put32(p, static_cast<uint32_t>(value));
}

int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(le::Get32(p));
}

// The entries of one level that a file of this type must have.
int LevelSizeOfType(int type) {
  switch (type) {
  case COLORTABLE::TYPE_MATCH:
  case COLORTABLE::TYPE_SHADE:
  case COLORTABLE::TYPE_HAZE:
    return COLORTABLE::COLOR_LEVEL_SIZE;
  case COLORTABLE::TYPE_BLEND:
    return COLORTABLE::BLEND_LEVEL_SIZE;
  default:
    // Zero stands for a type no file may have, the empty type included; LoadFrom rejects on it.
    return 0;
  }
}

} // namespace

// The palette is allocated once and lives as long as the object, since Destroy leaves it alone;
// the other methods therefore use it without a null check.
COLORTABLE::COLORTABLE() : palette(new RGBPALETTE) {}

COLORTABLE::~COLORTABLE() {
  Destroy();
  delete palette;
}

// The old table goes first, so after a failure the object is empty. The type stays empty on
// success too: a builder sets it as its last step, and until then Save refuses the table.
int COLORTABLE::Create(int newLevels, int newLevelSize) {
  Destroy();
  if (newLevels <= 0 || newLevelSize <= 0)
    return 0;
  // Multiplied in 64 bits, as the product can exceed an int: 40000 levels of 65536 entries are
  // 2621440000 and are refused, while 32767 such levels still fit.
  int64_t size = static_cast<int64_t>(newLevels) * newLevelSize;
  if (size > INT32_MAX)
    return 0;
  table = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
  if (table == nullptr)
    return 0;
  numLevels = newLevels;
  levelSize = newLevelSize;
  return 1;
}

void COLORTABLE::Destroy() {
  delete[] table;
  table = nullptr;
  numLevels = 0;
  levelSize = 0;
  tableType = TYPE_EMPTY;
}

// The builders search this palette, so it has to be set before they run; a table that is already
// built is not worked out again.
void COLORTABLE::CopyPalette(const RGBPALETTE* source) {
  if (source != nullptr)
    *palette = *source;
}

uint8_t* COLORTABLE::GetLevel(int level) const {
  if (table == nullptr || level < 0 || level >= numLevels)
    return nullptr;
  return table + static_cast<size_t>(level) * static_cast<size_t>(levelSize);
}

int COLORTABLE::CreateMatchTable(const RGBPALETTE* foreign) {
  if (foreign == nullptr) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (!Create(1, COLOR_LEVEL_SIZE)) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  // One search per foreign colour, 256 in all, made directly on the palette; the search setting
  // and the progress callback play no part here.
  for (int c = 0; c < PALETTE_ENTRIES; ++c)
    table[c] = static_cast<uint8_t>(palette->GetClosestColor(foreign->GetColor(c)));
  tableType = TYPE_MATCH;
  return 1;
}

int COLORTABLE::CreateShadeTable(int levels, int percentA, int percentB) {
  if (levels <= 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  // Puts the brighter percentage first, so the step in BuildShade is never negative. Only negative
  // values are limited; those above 100 are meant to reach the part that brightens toward white.
  if (percentA < percentB)
    std::swap(percentA, percentB);
  if (percentA < 0)
    percentA = 0;
  if (percentB < 0)
    percentB = 0;
  if (!Create(levels, COLOR_LEVEL_SIZE)) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  double hi = percentA * 0.01;
  double lo = percentB * 0.01;
  if (colorSearch == COLORSEARCH::Exhaustive)
    return BuildShade(EXHAUSTIVESEARCH{*palette}, levels, lo, hi);
  // The matcher copies the palette's entries when constructed and lives only for this build, so a
  // later palette change cannot meet stale lists.
  COLORMATCHER matcher(*palette);
  return BuildShade(FASTSEARCH{matcher}, levels, lo, hi);
}

template <typename SEARCH>
int COLORTABLE::BuildShade(const SEARCH& search, int levels, double lo, double hi) {
  // Divided by levels, not levels - 1, so the last level stops one step short of hi. With lo 0, hi
  // 2 and 4 levels the factors are 0, 0.5, 1 and 1.5.
  double step = (hi - lo) / levels;
  float percent = 0.0f;
  for (int c = 0; c < PALETTE_ENTRIES; ++c) {
    RGBCOLOR colour = palette->GetColor(c);
    const int r = colour.red, g = colour.green, b = colour.blue;
    double f = lo;
    int level = 0;
    // The level and the factor carry over into the second loop. As the factor never falls, one
    // switch at 1.0 is enough; when lo is already above 1.0 this loop does nothing.
    for (; f <= 1.0 && level < levels; ++level, f += step)
      table[level * COLOR_LEVEL_SIZE + c] =
          static_cast<uint8_t>(search(Component(r * f), Component(g * f), Component(b * f)));
    // Past full brightness a component that is zero grows toward white too.
    auto bright = [](int component, double f) {
      // At factor 1.5 a component of 0 becomes 127, 100 becomes 150, and 200 would be 300 but is
      // held to 255.
      return component == 0 ? Component((f - 1.0) * 255.0) : Component(component * f);
    };
    for (; level < levels; ++level, f += step)
      table[level * COLOR_LEVEL_SIZE + c] =
          static_cast<uint8_t>(search(bright(r, f), bright(g, f), bright(b, f)));
    if (progressCallback != nullptr) {
      percent += kPercentPerColor;
      // Cancelling leaves the table allocated and partly filled, with its type still empty.
      if (progressCallback(percent) != 0)
        return 0;
    }
  }
  tableType = TYPE_SHADE;
  return 1;
}

int COLORTABLE::CreateHazeTable(RGBCOLOR haze, int levels) {
  if (levels <= 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (!Create(levels, COLOR_LEVEL_SIZE)) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  if (colorSearch == COLORSEARCH::Exhaustive)
    return BuildHaze(EXHAUSTIVESEARCH{*palette}, haze, levels);
  COLORMATCHER matcher(*palette);
  return BuildHaze(FASTSEARCH{matcher}, haze, levels);
}

template <typename SEARCH> int COLORTABLE::BuildHaze(const SEARCH& search, RGBCOLOR haze, int levels) {
  float percent = 0.0f;
  for (int c = 0; c < PALETTE_ENTRIES; ++c) {
    RGBCOLOR colour = palette->GetColor(c);
    // The cast comes before the division to keep the fraction: a difference of 10 over 4 levels
    // steps by 2.5, not 2.
    double stepR = static_cast<double>(colour.red - haze.red) / levels;
    double stepG = static_cast<double>(colour.green - haze.green) / levels;
    double stepB = static_cast<double>(colour.blue - haze.blue) / levels;
    double r = haze.red, g = haze.green, b = haze.blue;
    for (int level = 0; level < levels; ++level) {
      // Stepping before the search means level 0 is already one step away from the haze and the
      // last level arrives at the colour itself. From haze 200 to colour 100 in 4 levels: 175,
      // 150, 125, 100.
      r += stepR;
      g += stepG;
      b += stepB;
      table[level * COLOR_LEVEL_SIZE + c] =
          static_cast<uint8_t>(search(Component(r), Component(g), Component(b)));
    }
    if (progressCallback != nullptr) {
      percent += kPercentPerColor;
      if (progressCallback(percent) != 0)
        return 0;
    }
  }
  tableType = TYPE_HAZE;
  return 1;
}

int COLORTABLE::CreateBlendTable(int levels, float startPercent, float endPercent) {
  if (levels <= 0) {
    errorHandler.SetError(ERROR_INVALID);
    return 0;
  }
  if (!Create(levels, BLEND_LEVEL_SIZE)) {
    errorHandler.SetError(ERROR_MEMORY);
    return 0;
  }
  // Written so that NaN fails both comparisons and gives 0. The two percentages are not put in
  // order, so the weight of the second colour may also fall over the levels.
  auto limit = [](float percent) { return percent > 100.0f ? 100.0f : (percent >= 0.0f ? percent : 0.0f); };
  float a = limit(startPercent) * 0.01f;
  float b = limit(endPercent) * 0.01f;
  if (colorSearch == COLORSEARCH::Exhaustive)
    return BuildBlend(EXHAUSTIVESEARCH{*palette}, levels, a, b);
  COLORMATCHER matcher(*palette);
  return BuildBlend(FASTSEARCH{matcher}, levels, a, b);
}

template <typename SEARCH> int COLORTABLE::BuildBlend(const SEARCH& search, int levels, float a, float b) {
  const uint8_t* entry = palette->GetEntry();
  const float levelCount = static_cast<float>(levels);
  auto mix = [](float weight, int first, int second) {
    // With weights within 0..1 the mix lies between the two components; the cap only catches
    // rounding above 255.
    float v = (1.0f - weight) * static_cast<float>(first) + weight * static_cast<float>(second);
    return v > 255.0f ? 255.0f : v;
  };
  // The second colours taken in an order that keeps neighbours in the colour
  // cube together, so that the mixes asked of the search one after another lie
  // near each other (the fast search then finds its lists in the cache). Every
  // entry is worked out on its own, so the order changes no byte.
  int order[PALETTE_ENTRIES];
  CubeOrder(entry, order);
  float percent = 0.0f;
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    const uint8_t* ci = entry + 3 * i;
    for (int j : order) {
      const uint8_t* cj = entry + 3 * j;
      float run[3], step[3];
      for (int k = 0; k < 3; ++k) {
        float s = mix(a, ci[k], cj[k]);
        float e = mix(b, ci[k], cj[k]);
        // The end mix itself is not reached: going from 0 to 100 per cent in 4 levels, components
        // 100 and 200 give 100, 125, 150 and 175.
        step[k] = (e - s) / levelCount;
        run[k] = s;
      }
      // The pair's place in level 0; the same pair lies 65536 bytes further on in each next level.
      // Pair (2, 3) is at 515, and at 66051 in level 1.
      uint8_t* out = table + i * PALETTE_ENTRIES + j;
      for (int level = 0; level < levels; ++level) {
        out[static_cast<size_t>(level) * BLEND_LEVEL_SIZE] =
            static_cast<uint8_t>(search(Component(run[0]), Component(run[1]), Component(run[2])));
        for (int k = 0; k < 3; ++k)
          run[k] += step[k];
      }
      if (progressCallback != nullptr) {
        percent += kPercentPerPair;
        if (progressCallback(percent) != 0)
          return 0;
      }
    }
  }
  tableType = TYPE_BLEND;
  return 1;
}

int COLORTABLE::Save(const char* fileName) {
  if (tableType == TYPE_EMPTY || table == nullptr)
    return 0;
  FILEREPLACE replace(fileName != nullptr ? fileName : "");
  FILE* file = replace.Open();
  // The chain stops at the first failure, so Commit is reached only after a complete SaveTo.
  return file != nullptr && SaveTo(file) && replace.Commit();
}

int COLORTABLE::SaveTo(FILE* file) {
  if (tableType == TYPE_EMPTY || table == nullptr || file == nullptr)
    return 0;
  // Zero-filled, so the bytes between the text and the counts are written as zeros.
  uint8_t header[kHeaderSize + 12] = {};
  std::memcpy(header, kHeaderText, sizeof(kHeaderText));
  PutInt32(header + kHeaderSize, tableType);
  PutInt32(header + kHeaderSize + 4, levelSize);
  PutInt32(header + kHeaderSize + 8, numLevels);
  int ok = fileSystem.Write(file, header, sizeof(header)) &&
           fileSystem.Write(file, table, static_cast<size_t>(numLevels) * static_cast<size_t>(levelSize)) &&
           fileSystem.Write(file, palette->GetEntry(), PALETTE_BYTES);
  return ok ? 1 : 0;
}

int COLORTABLE::Load(const char* fileName) {
  FILE* file = fileSystem.Open(fileName, FILE_BINARY);
  if (file == nullptr)
    return 0;
  int ok = LoadFrom(file);
  fileSystem.Close(file);
  return ok;
}

// Everything that can be judged from the header and the file's size is checked before Create, so a
// file refused there leaves the present table untouched; a failure after that point leaves it
// empty.
int COLORTABLE::LoadFrom(FILE* file) {
  int64_t fileSize = fileSystem.GetSize(file);
  uint8_t header[kHeaderSize + 12];
  if (!fileSystem.Read(file, header, kHeaderSize) || std::memcmp(header, kHeaderText, 8) != 0)
    return 0;
  if (!fileSystem.Read(file, header + kHeaderSize, 12))
    return 0;
  int type = GetInt32(header + kHeaderSize);
  int newLevelSize = GetInt32(header + kHeaderSize + 4);
  int newLevels = GetInt32(header + kHeaderSize + 8);
  // The counts must describe a table the file actually holds, with its palette,
  // and a level size that the table's users can index as its type says.
  if (LevelSizeOfType(type) == 0 || newLevelSize != LevelSizeOfType(type) || newLevels <= 0)
    return 0;
  // Worked out in 64 bits and compared with what follows the header, so a large level count in a
  // short file is refused before memory is asked for. Extra bytes after the palette are accepted.
  int64_t tableSize = static_cast<int64_t>(newLevels) * newLevelSize;
  if (tableSize + PALETTE_BYTES > fileSize - static_cast<int64_t>(sizeof(header)))
    return 0;
  if (!Create(newLevels, newLevelSize))
    return 0;
  // Must follow Create, which resets the type to empty.
  tableType = type;
  if (!fileSystem.Read(file, table, static_cast<size_t>(tableSize)) ||
      !fileSystem.Read(file, palette->GetEntry(), PALETTE_BYTES)) {
    Destroy();
    return 0;
  }
  return 1;
}
