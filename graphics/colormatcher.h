// COLORMATCHER: the nearest palette entry of a colour, found quickly. The
// colour cube is cut into cells; each cell, the first time a colour falls in
// it, keeps only the entries that can be nearest to some colour of the cell.
// The answer is always that of RGBPALETTE::GetClosestColor: integer squared
// distances order the entries as the distances do, and ties still go to the
// lowest index.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/rgbpalette.h"
#include "platform/myobject.h"

class COLORMATCHER : public MYOBJECT {
public:
  explicit COLORMATCHER(const RGBPALETTE& palette);
  ~COLORMATCHER() override = default;

  // red, green, blue 0..255.
  int GetClosestColor(int red, int green, int blue) {
    int cell = ((red >> CELL_SHIFT) << (2 * AXIS_SHIFT)) | ((green >> CELL_SHIFT) << AXIS_SHIFT) | (blue >> CELL_SHIFT);
    if (cellStart[cell] < 0)
      FillCell(cell);
    const CANDIDATE* c = candidates.data() + cellStart[cell];
    const CANDIDATE* end = c + cellCount[cell];
    int best = INT32_MAX;
    int result = 0;
    for (; c != end; ++c) {
      int dr = red - c->red, dg = green - c->green, db = blue - c->blue;
      int d = dr * dr + dg * dg + db * db;
      if (d < best) {
        best = d;
        result = c->index;
      }
    }
    return result;
  }

private:
  static constexpr int CELL_SHIFT = 4;            // cells of 16 values per axis
  static constexpr int AXIS_SHIFT = 8 - CELL_SHIFT; // 16 cells per axis
  static constexpr int CELLS = 1 << (3 * AXIS_SHIFT);

  struct CANDIDATE {
    uint8_t red, green, blue, index;
  };

  uint8_t entry[PALETTE_BYTES] = {};
  std::vector<int32_t> cellStart;
  std::vector<uint16_t> cellCount;
  std::vector<CANDIDATE> candidates; // every filled cell's entries, in index order

  void FillCell(int cell);
};
