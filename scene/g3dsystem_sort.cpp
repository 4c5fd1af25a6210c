// G3DSYSTEM's painter's sort: compact keys (the nearest depth above, the
// table index below) sorted by bytes, which reads each shape once instead of
// at every comparison; equal nearest depths are then ordered by the farthest.
#include <algorithm>
#include <cstring>

#include "raster/g3ddraw.h"
#include "scene/framepool.h"
#include "scene/g3dshape.h"
#include "scene/g3dsystem.h"
#include "scene/heapsort.h"

namespace {

// A depth as a key that sorts farthest first as unsigned numbers. The two
// zeros are one depth; a depth that is not a number counts as the farthest,
// so such a shape goes first, always in the same place.
inline uint32_t FarthestFirst(float depth) {
  if (depth != depth)
    return 0;
  if (depth == 0.0f)
    depth = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &depth, sizeof bits);
  const uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return ~ascending;
}

constexpr int DIGIT_BITS = 11;
constexpr int DIGITS = 3; // 33 bits, covering the 32 of the depth key
constexpr uint32_t DIGIT_MASK = (1u << DIGIT_BITS) - 1;

// Stable radix sort of the keys by their upper 32 bits, least significant
// digit first; digits the keys all share are skipped. The result is in keys.
void RadixSortUpper(uint64_t* keys, uint64_t* work, int count) {
  uint32_t histogram[DIGITS][1u << DIGIT_BITS] = {};
  for (int i = 0; i < count; ++i) {
    const uint32_t upper = static_cast<uint32_t>(keys[i] >> 32);
    for (int d = 0; d < DIGITS; ++d)
      ++histogram[d][(upper >> (d * DIGIT_BITS)) & DIGIT_MASK];
  }
  uint64_t* from = keys;
  uint64_t* to = work;
  for (int d = 0; d < DIGITS; ++d) {
    uint32_t* h = histogram[d];
    const uint32_t first = (static_cast<uint32_t>(from[0] >> 32) >> (d * DIGIT_BITS)) & DIGIT_MASK;
    if (h[first] == static_cast<uint32_t>(count))
      continue;
    uint32_t sum = 0;
    for (uint32_t& bucket : histogram[d]) {
      const uint32_t n = bucket;
      bucket = sum;
      sum += n;
    }
    const int shift = 32 + d * DIGIT_BITS;
    for (int i = 0; i < count; ++i) {
      const uint64_t key = from[i];
      to[h[(key >> shift) & DIGIT_MASK]++] = key;
    }
    std::swap(from, to);
  }
  if (from != keys)
    std::memcpy(keys, from, static_cast<size_t>(count) * sizeof(uint64_t));
}

// A run of keys with the same nearest depth, put in the order of the farthest
// depth, then of the table index: the key's upper half is replaced by the
// farthest depth's key for the run.
void OrderRun(uint64_t* run, int length, const uint32_t* farthest) {
  for (int i = 0; i < length; ++i) {
    const uint32_t index = static_cast<uint32_t>(run[i]);
    run[i] = static_cast<uint64_t>(farthest[index]) << 32 | index;
  }
  if (length <= 16) {
    for (int i = 1; i < length; ++i) {
      const uint64_t key = run[i];
      int j = i;
      for (; j > 0 && run[j - 1] > key; --j)
        run[j] = run[j - 1];
      run[j] = key;
    }
  } else {
    // The keys are all different (their indices are), so any sort gives the
    // same order; std::sort allocates nothing.
    std::sort(run, run + length);
  }
}

} // namespace

void G3DSYSTEM::PainterSort() {
  if (shapeTable == nullptr || numShapes < 2)
    return;
  const int count = numShapes;
  if (count > sortCapacity || sortKeys == nullptr || sortWork == nullptr || sortFar == nullptr) {
    // Without room for the keys (a table made larger than its sort buffers
    // and then filled): a heap sort in place, which allocates nothing either,
    // though shapes of equal depths then come in the heap's order.
    auto drawnFirst = [](G3DSHAPE* a, G3DSHAPE* b) { return CompareShape(&a, &b) < 0; };
    HeapSort(shapeTable, count, drawnFirst);
    return;
  }
  uint64_t* keys = sortKeys;
  uint32_t* farthest = sortFar;
  uint32_t* rows = shapeRows;
  G3DSHAPE** table = shapeTable;
  const bool withRows = bandRows;
  const float nearClipZ = draw != nullptr ? draw->GetNearClipZ() : 0.0f;
  // Every shape read once, in table order (on the frame's threads for large
  // tables): the keys, and the rows for a frame drawn in bands.
  FRAMEPOOL::ForRanges(count, 4096, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i) {
      const G3DSHAPE* shape = table[i];
      keys[i] = static_cast<uint64_t>(FarthestFirst(shape->depthMin)) << 32 | static_cast<uint32_t>(i);
      farthest[i] = FarthestFirst(shape->depthMax);
      if (withRows)
        rows[i] = ShapeRowsOf(shape, nearClipZ);
    }
  });
  RadixSortUpper(keys, sortWork, count);
  // For shapes whose depths are numbers and whose nearest depth is not past
  // their farthest, this is the order of CompareShape, ties by index.
  for (int start = 0; start < count;) {
    const uint32_t depth = static_cast<uint32_t>(keys[start] >> 32);
    int end = start + 1;
    while (end < count && static_cast<uint32_t>(keys[end] >> 32) == depth)
      ++end;
    if (end - start > 1)
      OrderRun(keys + start, end - start, farthest);
    start = end;
  }
  // The table put in that order through the indices: gathered into the
  // second buffer (loads that do not wait on each other), then copied back.
  uint64_t* gathered = sortWork;
  FRAMEPOOL::ForRanges(count, 4096, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i)
      gathered[i] = reinterpret_cast<uintptr_t>(table[static_cast<uint32_t>(keys[i])]);
  });
  FRAMEPOOL::ForRanges(count, 4096, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i)
      table[i] = reinterpret_cast<G3DSHAPE*>(static_cast<uintptr_t>(gathered[i]));
  });
  // The rows in drawing order, for the bands.
  if (withRows) {
    uint64_t* sortedRows = sortWork;
    FRAMEPOOL::ForRanges(count, 4096, [&](int, int begin, int end) {
      for (int i = begin; i < end; ++i)
        sortedRows[i] = rows[static_cast<uint32_t>(keys[i])];
    });
  }
}
