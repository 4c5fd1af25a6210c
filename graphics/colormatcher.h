// COLORMATCHER: the nearest palette entry of a colour, found quickly. The
// colour cube is cut into regions of 64 values per axis, each region into
// cells of 16 and each cell into blocks of 8; a region, then a cell, then a
// block keeps only the entries that can be nearest to some colour inside it,
// worked out the first time a colour falls there. A block's entries are kept
// nearest to the block first, so that a search stops at the first entry that
// cannot come nearer than the best found. The answer is always that of
// RGBPALETTE::GetClosestColor: integer squared distances order the entries
// as the distances do, and ties still go to the lowest index.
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
    // Distance and index in one key, so that ties go to the lower index
    // whatever the order of the list. A group whose first (least) bound is
    // not below the best key holds no entry that could win.
    int bestKey = INT32_MAX;
    for (; c != end && c->bound < bestKey; c += GROUP)
      for (int k = 0; k < GROUP; ++k) {
        int dr = red - c[k].red, dg = green - c[k].green, db = blue - c[k].blue;
        int key = ((dr * dr + dg * dg + db * db) << 8) | c[k].index;
        bestKey = key < bestKey ? key : bestKey;
      }
    int result = bestKey & 0xFF;
    lastResult = result;
    return result;
  }

private:
  static constexpr int REGION_BITS = 2; // 4 regions per axis
  static constexpr int CELL_BITS = 4;   // 16 cells per axis
  static constexpr int BLOCK_BITS = 1;  // 2 blocks per axis in a cell
  static constexpr int CELL_SIZE = 256 >> CELL_BITS;
  static constexpr int BLOCK_SIZE = CELL_SIZE >> BLOCK_BITS;
  static constexpr int CELLS = 1 << (3 * CELL_BITS);
  static constexpr int GROUP = 4;
  static constexpr int BLOCKS = CELLS << (3 * BLOCK_BITS);
  static constexpr int REGIONS = 1 << (3 * REGION_BITS);
  static constexpr int REGION_SIZE = 256 >> REGION_BITS;

  struct ENTRY {
    uint8_t red, green, blue, index;
  };
  // A block's entry with its least squared distance to the block, as a key
  // (distance << 8): no colour of the block has a smaller key with it.
  struct CANDIDATE {
    uint8_t red, green, blue, index;
    int32_t bound;
  };

  uint8_t entry[PALETTE_BYTES] = {};
  int lastKey = -1;
  int lastResult = 0;
  // Per axis position of a cell and component value: squared distance from
  // the value to the cell's interval, and to the far end of it.
  int cellNear[1 << CELL_BITS][256] = {};
  int cellFar[1 << CELL_BITS][256] = {};
  std::vector<int32_t> regionStart;
  std::vector<uint16_t> regionCount;
  std::vector<ENTRY> regionEntries;
  std::vector<int32_t> cellStart;
  std::vector<uint16_t> cellCount;
  std::vector<ENTRY> cellEntries;
  std::vector<int32_t> blockStart;
  std::vector<uint16_t> blockCount;
  std::vector<CANDIDATE> blockEntries;

  // Block index: the cell's bits, then the block's within the cell, per axis.
  static int BlockOf(int red, int green, int blue) {
    constexpr int shift = 8 - CELL_BITS - BLOCK_BITS;
    return ((red >> shift) << (2 * (CELL_BITS + BLOCK_BITS))) |
           ((green >> shift) << (CELL_BITS + BLOCK_BITS)) | (blue >> shift);
  }
  void FillRegion(int region, const int low[3]);
  void FillCell(int cell, const int low[3]);
  void FillBlock(int block);
};
