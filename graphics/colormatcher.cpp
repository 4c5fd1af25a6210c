// COLORMATCHER: which palette entries each cell and each block keeps.
//
// For a region (an axis-aligned box of colours) and every entry, take the
// least and the greatest squared distance from the entry to any colour of
// the box. Some entry lies within the smallest of the greatest distances of
// every colour in the box, so an entry whose least distance exceeds it can
// never be nearest, nor tie with the nearest; all others are kept, in index
// order. A block is a part of its cell and a cell of its region, so each is
// sought among the entries of the one it lies in: an entry kept by the
// smaller box is kept by the larger, whose bound is no smaller.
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
    : regionStart(REGIONS, -1), regionCount(REGIONS, 0), cellStart(CELLS, -1), cellCount(CELLS, 0),
      blockStart(BLOCKS, -1), blockCount(BLOCKS, 0) {
  std::memcpy(entry, palette.GetEntry(), PALETTE_BYTES);
  for (int a = 0; a < (1 << CELL_BITS); ++a) {
    SPAN s{a * CELL_SIZE, a * CELL_SIZE + CELL_SIZE - 1};
    for (int v = 0; v < 256; ++v) {
      cellNear[a][v] = NearSquare(v, s);
      cellFar[a][v] = FarSquare(v, s);
    }
  }
}

void COLORMATCHER::FillRegion(int region, const int low[3]) {
  const SPAN spans[3] = {{low[0], low[0] + REGION_SIZE - 1},
                         {low[1], low[1] + REGION_SIZE - 1},
                         {low[2], low[2] + REGION_SIZE - 1}};
  int nearest[PALETTE_ENTRIES];
  int bound = INT32_MAX;
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    const uint8_t* e = entry + 3 * i;
    nearest[i] = NearSquare(e[0], spans[0]) + NearSquare(e[1], spans[1]) + NearSquare(e[2], spans[2]);
    bound =
        std::min(bound, FarSquare(e[0], spans[0]) + FarSquare(e[1], spans[1]) + FarSquare(e[2], spans[2]));
  }
  regionStart[region] = static_cast<int32_t>(regionEntries.size());
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    if (nearest[i] <= bound)
      regionEntries.push_back(
          ENTRY{entry[3 * i], entry[3 * i + 1], entry[3 * i + 2], static_cast<uint8_t>(i)});
  regionCount[region] =
      static_cast<uint16_t>(regionEntries.size() - static_cast<size_t>(regionStart[region]));
}

void COLORMATCHER::FillCell(int cell, const int low[3]) {
  constexpr int shift = CELL_BITS - REGION_BITS;
  const int ar = low[0] / CELL_SIZE, ag = low[1] / CELL_SIZE, ab = low[2] / CELL_SIZE;
  const int region = ((ar >> shift) << (2 * REGION_BITS)) | ((ag >> shift) << REGION_BITS) | (ab >> shift);
  if (regionStart[region] < 0) {
    const int regionLow[3] = {(ar >> shift) * REGION_SIZE, (ag >> shift) * REGION_SIZE,
                              (ab >> shift) * REGION_SIZE};
    FillRegion(region, regionLow);
  }
  const ENTRY* first = regionEntries.data() + regionStart[region];
  const int count = regionCount[region];
  int nearest[PALETTE_ENTRIES];
  int bound = INT32_MAX;
  for (int n = 0; n < count; ++n) {
    const ENTRY& e = first[n];
    nearest[n] = cellNear[ar][e.red] + cellNear[ag][e.green] + cellNear[ab][e.blue];
    bound = std::min(bound, cellFar[ar][e.red] + cellFar[ag][e.green] + cellFar[ab][e.blue]);
  }
  cellStart[cell] = static_cast<int32_t>(cellEntries.size());
  for (int n = 0; n < count; ++n)
    if (nearest[n] <= bound)
      cellEntries.push_back(regionEntries[static_cast<size_t>(regionStart[region] + n)]);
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
    const ENTRY& c = cellEntries[static_cast<size_t>(first + n)];
    nearest[n] = NearSquare(c.red, spans[0]) + NearSquare(c.green, spans[1]) + NearSquare(c.blue, spans[2]);
    bound = std::min(bound,
                     FarSquare(c.red, spans[0]) + FarSquare(c.green, spans[1]) + FarSquare(c.blue, spans[2]));
  }
  const size_t start = blockEntries.size();
  blockStart[block] = static_cast<int32_t>(start);
  for (int n = 0; n < count; ++n)
    if (nearest[n] <= bound) {
      const ENTRY& e = cellEntries[static_cast<size_t>(first + n)];
      blockEntries.push_back(CANDIDATE{e.red, e.green, e.blue, e.index, nearest[n] << 8});
    }
  // Nearest to the block first; the order of equal bounds does not matter,
  // the search's keys break ties by index.
  std::sort(blockEntries.begin() + static_cast<std::ptrdiff_t>(start), blockEntries.end(),
            [](const CANDIDATE& a, const CANDIDATE& b) { return a.bound < b.bound; });
  while ((blockEntries.size() - start) % GROUP != 0)
    blockEntries.push_back(blockEntries.back());
  blockCount[block] = static_cast<uint16_t>(blockEntries.size() - start);
}
