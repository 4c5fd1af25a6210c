// COLORMATCHER: the nearest palette entry of a colour, found quickly. The
// colour cube is cut into cells of 16 values per axis and each cell into
// blocks of 8; a cell, and then a block, keeps only the entries that can be
// nearest to some colour inside it, worked out the first time a colour falls
// there. The answer is always that of RGBPALETTE::GetClosestColor: integer
// squared distances order the entries as the distances do, the lists keep
// the entries in index order, and ties still go to the lowest index.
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
    // The builders often ask for the same colour several times in a row.
    int key = (red << 16) | (green << 8) | blue;
    if (key == lastKey)
      return lastResult;
    lastKey = key;
    int block = BlockOf(red, green, blue);
    if (blockStart[block] < 0)
      FillBlock(block);
    const CANDIDATE* c = blockEntries.data() + blockStart[block];
    const CANDIDATE* end = c + blockCount[block];
    int best = INT32_MAX;
    int result = 0;
    // Lists are padded to whole groups of four (with copies of their last
    // entry, which never win again), so the loop rarely mispredicts.
    for (; c != end; c += GROUP)
      for (int k = 0; k < GROUP; ++k) {
        int dr = red - c[k].red, dg = green - c[k].green, db = blue - c[k].blue;
        int d = dr * dr + dg * dg + db * db;
        bool nearer = d < best;
        best = nearer ? d : best;
        result = nearer ? c[k].index : result;
      }
    lastResult = result;
    return result;
  }

private:
  static constexpr int CELL_BITS = 4;  // 16 cells per axis
  static constexpr int BLOCK_BITS = 1; // 2 blocks per axis in a cell
  static constexpr int CELL_SIZE = 256 >> CELL_BITS;
  static constexpr int BLOCK_SIZE = CELL_SIZE >> BLOCK_BITS;
  static constexpr int CELLS = 1 << (3 * CELL_BITS);
  static constexpr int GROUP = 4;
  static constexpr int BLOCKS = CELLS << (3 * BLOCK_BITS);

  struct CANDIDATE {
    uint8_t red, green, blue, index;
  };

  uint8_t entry[PALETTE_BYTES] = {};
  int lastKey = -1;
  int lastResult = 0;
  // Per axis position of a cell and component value: squared distance from
  // the value to the cell's interval, and to the far end of it.
  int cellNear[1 << CELL_BITS][256] = {};
  int cellFar[1 << CELL_BITS][256] = {};
  std::vector<int32_t> cellStart;
  std::vector<uint16_t> cellCount;
  std::vector<CANDIDATE> cellEntries;
  std::vector<int32_t> blockStart;
  std::vector<uint16_t> blockCount;
  std::vector<CANDIDATE> blockEntries;

  // Block index: the cell's bits, then the block's within the cell, per axis.
  static int BlockOf(int red, int green, int blue) {
    constexpr int shift = 8 - CELL_BITS - BLOCK_BITS;
    return ((red >> shift) << (2 * (CELL_BITS + BLOCK_BITS))) |
           ((green >> shift) << (CELL_BITS + BLOCK_BITS)) | (blue >> shift);
  }
  void FillCell(int cell, const int low[3]);
  void FillBlock(int block);
};
