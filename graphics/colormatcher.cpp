// COLORMATCHER: which palette entries each cell and each block keeps.
//
// For a region (an axis-aligned box of colours) and every entry, take the
// least and the greatest squared distance from the entry to any colour of
// the box. Some entry lies within the smallest of the greatest distances of
// every colour in the box, so an entry whose least distance exceeds it can
// never be nearest, nor tie with the nearest; all others are kept, in index
// order. A block is a part of its cell, so the block's entries are sought
// among the cell's.
#include "graphics/colormatcher.h"

#include <algorithm>
#include <cstring>

namespace {

struct SPAN {
  int low, high;
};

int NearSquare(int v, SPAN s) {
  int d = v < s.low ? s.low - v : (v > s.high ? v - s.high : 0);
  return d * d;
}

int FarSquare(int v, SPAN s) {
  int d = std::max(v - s.low, s.high - v);
  return d * d;
}

} // namespace

COLORMATCHER::COLORMATCHER(const RGBPALETTE& palette)
    : cellStart(CELLS, -1), cellCount(CELLS, 0), blockStart(BLOCKS, -1), blockCount(BLOCKS, 0) {
  std::memcpy(entry, palette.GetEntry(), PALETTE_BYTES);
  for (int a = 0; a < (1 << CELL_BITS); ++a) {
    SPAN s{a * CELL_SIZE, a * CELL_SIZE + CELL_SIZE - 1};
    for (int v = 0; v < 256; ++v) {
      cellNear[a][v] = NearSquare(v, s);
      cellFar[a][v] = FarSquare(v, s);
    }
  }
}

void COLORMATCHER::FillCell(int cell, const int low[3]) {
  const int ar = low[0] / CELL_SIZE, ag = low[1] / CELL_SIZE, ab = low[2] / CELL_SIZE;
  int nearest[PALETTE_ENTRIES];
  int bound = INT32_MAX;
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    const uint8_t* e = entry + 3 * i;
    nearest[i] = cellNear[ar][e[0]] + cellNear[ag][e[1]] + cellNear[ab][e[2]];
    bound = std::min(bound, cellFar[ar][e[0]] + cellFar[ag][e[1]] + cellFar[ab][e[2]]);
  }
  cellStart[cell] = static_cast<int32_t>(cellEntries.size());
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    if (nearest[i] <= bound)
      cellEntries.push_back(
          CANDIDATE{entry[3 * i], entry[3 * i + 1], entry[3 * i + 2], static_cast<uint8_t>(i)});
  cellCount[cell] = static_cast<uint16_t>(cellEntries.size() - static_cast<size_t>(cellStart[cell]));
}

void COLORMATCHER::FillBlock(int block) {
  constexpr int axisBits = CELL_BITS + BLOCK_BITS;
  constexpr int axisMask = (1 << axisBits) - 1;
  const int position[3] = {(block >> (2 * axisBits)) & axisMask, (block >> axisBits) & axisMask,
                           block & axisMask};
  int blockLow[3], cellLow[3];
  for (int k = 0; k < 3; ++k) {
    blockLow[k] = position[k] * BLOCK_SIZE;
    cellLow[k] = (position[k] >> BLOCK_BITS) * CELL_SIZE;
  }
  const int cell = ((position[0] >> BLOCK_BITS) << (2 * CELL_BITS)) |
                   ((position[1] >> BLOCK_BITS) << CELL_BITS) | (position[2] >> BLOCK_BITS);
  if (cellStart[cell] < 0)
    FillCell(cell, cellLow);
  const int first = cellStart[cell];
  const int count = cellCount[cell];
  const SPAN spans[3] = {{blockLow[0], blockLow[0] + BLOCK_SIZE - 1},
                         {blockLow[1], blockLow[1] + BLOCK_SIZE - 1},
                         {blockLow[2], blockLow[2] + BLOCK_SIZE - 1}};
  int nearest[PALETTE_ENTRIES];
  int bound = INT32_MAX;
  for (int n = 0; n < count; ++n) {
    const CANDIDATE& c = cellEntries[static_cast<size_t>(first + n)];
    nearest[n] = NearSquare(c.red, spans[0]) + NearSquare(c.green, spans[1]) + NearSquare(c.blue, spans[2]);
    bound = std::min(bound,
                     FarSquare(c.red, spans[0]) + FarSquare(c.green, spans[1]) + FarSquare(c.blue, spans[2]));
  }
  blockStart[block] = static_cast<int32_t>(blockEntries.size());
  for (int n = 0; n < count; ++n)
    if (nearest[n] <= bound)
      blockEntries.push_back(cellEntries[static_cast<size_t>(first + n)]);
  while ((blockEntries.size() - static_cast<size_t>(blockStart[block])) % GROUP != 0)
    blockEntries.push_back(blockEntries.back());
  blockCount[block] = static_cast<uint16_t>(blockEntries.size() - static_cast<size_t>(blockStart[block]));
}
