// COLORTABLE: a lookup table of palette indices (match, shade, haze or blend)
// together with the palette its entries refer to, its builders and its file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "graphics/rgbcolor.h"
#include "graphics/rgbpalette.h"
#include "platform/myobject.h"

// Called by the builders with the percentage done; a non-zero result cancels.
using PROGRESSCALLBACK = int (*)(float percent);

// How the builders find the nearest palette entry. Both give the same bytes;
// Exhaustive compares every entry's distance and is kept as the reference.
enum class COLORSEARCH { Fast, Exhaustive };

class COLORTABLE : public MYOBJECT {
public:
  static constexpr int TYPE_EMPTY = 0;
  static constexpr int TYPE_MATCH = 1;
  static constexpr int TYPE_SHADE = 2;
  static constexpr int TYPE_HAZE = 3;
  static constexpr int TYPE_BLEND = 4;
  static constexpr int COLOR_LEVEL_SIZE = 256;
  static constexpr int BLEND_LEVEL_SIZE = 65536;

  COLORTABLE();
  COLORTABLE(const COLORTABLE&) = delete;
  COLORTABLE& operator=(const COLORTABLE&) = delete;
  ~COLORTABLE() override;

  // A zero-filled table of numLevels x levelSize entries, type 0; records no error.
  int Create(int numLevels, int levelSize);
  // Frees the table; the palette and the callback stay.
  void Destroy();
  void CopyPalette(const RGBPALETTE* source);

  // Entry c: the entry of this table's palette nearest to the foreign colour c.
  int CreateMatchTable(const RGBPALETTE* foreign);
  // Level L, colour c: c at brightness lo + L * (hi - lo) / levels, where lo
  // and hi are the two percentages in order; above 100 per cent toward white.
  int CreateShadeTable(int levels, int percentA, int percentB);
  // Level L, colour c: c moved (L + 1) / levels of the way from the haze colour.
  int CreateHazeTable(RGBCOLOR haze, int levels);
  // Level L, colours i, j: i mixed with j, the weight of j going from the start
  // to the end percentage over the levels.
  int CreateBlendTable(int levels, float startPercent, float endPercent);
  void SetProcessIndicator(PROGRESSCALLBACK callback) { progressCallback = callback; }
  void SetColorSearch(COLORSEARCH search) { colorSearch = search; }
  COLORSEARCH GetColorSearch() const { return colorSearch; }

  // Writes the file in place of the old one only when every byte is written:
  // 0 leaves an existing file as it was.
  int Save(const char* fileName);
  // The file's bytes into an open stream; 0 when a write failed.
  int SaveTo(FILE* file);
  // Replaces the table by the file's; 0 for a missing, foreign, truncated or
  // inconsistent file.
  int Load(const char* fileName);

  uint8_t* GetTable() const { return table; }
  int GetNumLevels() const { return numLevels; }
  int GetLevelSize() const { return levelSize; }
  int GetTableType() const { return tableType; }
  RGBPALETTE* GetPalette() const { return palette; }
  // The first entry of one level, or null when the level is not in the table.
  uint8_t* GetLevel(int level) const;

private:
  int numLevels = 0;
  int levelSize = 0;
  int tableType = TYPE_EMPTY;
  uint8_t* table = nullptr;
  PROGRESSCALLBACK progressCallback = nullptr;
  RGBPALETTE* palette = nullptr;
  COLORSEARCH colorSearch = COLORSEARCH::Fast;

  template <typename SEARCH> int BuildShade(const SEARCH& search, int levels, double lo, double hi);
  template <typename SEARCH> int BuildHaze(const SEARCH& search, RGBCOLOR haze, int levels);
  template <typename SEARCH> int BuildBlend(const SEARCH& search, int levels, float a, float b);
  int LoadFrom(FILE* file);
};
