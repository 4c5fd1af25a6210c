// COLORMATCHER: which palette entries each cell of the colour cube keeps.
#include "graphics/colormatcher.h"

#include <algorithm>
#include <cstring>

COLORMATCHER::COLORMATCHER(const RGBPALETTE& palette)
    : cellStart(CELLS, -1), cellCount(CELLS, 0) {
  std::memcpy(entry, palette.GetEntry(), PALETTE_BYTES);
}

void COLORMATCHER::FillCell(int cell) {
  const int size = 1 << CELL_SHIFT;
  const int axisMask = (1 << AXIS_SHIFT) - 1;
  const int low[3] = {((cell >> (2 * AXIS_SHIFT)) & axisMask) * size, ((cell >> AXIS_SHIFT) & axisMask) * size,
                      (cell & axisMask) * size};
  // For every entry: the least and the greatest squared distance to any
  // colour of the cell. Some entry is within the smallest greatest distance
  // of every colour, so an entry whose least distance is beyond it is never
  // nearest, nor even as near; all others are kept.
  int nearest[PALETTE_ENTRIES];
  int bound = INT32_MAX;
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    int dMin = 0, dMax = 0;
    for (int k = 0; k < 3; ++k) {
      int v = entry[3 * i + k];
      int lo = low[k], hi = low[k] + size - 1;
      int below = v < lo ? lo - v : (v > hi ? v - hi : 0);
      int far = std::max(v - lo, hi - v);
      dMin += below * below;
      dMax += far * far;
    }
    nearest[i] = dMin;
    bound = std::min(bound, dMax);
  }
  cellStart[cell] = static_cast<int32_t>(candidates.size());
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    if (nearest[i] <= bound)
      candidates.push_back(CANDIDATE{entry[3 * i], entry[3 * i + 1], entry[3 * i + 2], static_cast<uint8_t>(i)});
  cellCount[cell] = static_cast<uint16_t>(candidates.size() - static_cast<size_t>(cellStart[cell]));
}
