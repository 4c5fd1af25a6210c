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
constexpr uint32_t RADIX = 1u << DIGIT_BITS;
constexpr uint32_t DIGIT_MASK = RADIX - 1;
// Below this many shapes a range the sort's passes are not worth sharing.
constexpr int SORT_GRAIN = 4096;

inline uint32_t Upper(uint64_t key) {
  return static_cast<uint32_t>(key >> 32);
}
inline uint32_t DigitOf(uint64_t key, int d) {
  return (Upper(key) >> (d * DIGIT_BITS)) & DIGIT_MASK;
}

// body(range, begin, end) over `ranges` ranges of [0, count): on the pool
// when there are several.
template <typename BODY> void EachRange(FRAMEPOOL* pool, int count, int ranges, const BODY& body) {
  if (pool == nullptr || ranges <= 1)
    body(0, 0, count);
  else
    pool->Split(count, ranges, body);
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

int G3DSYSTEM::SortRanges(int count) const {
  if (pool == nullptr || digitCounts == nullptr || count < 2 * SORT_GRAIN)
    return 1;
  return std::min(sortRanges, count / SORT_GRAIN);
}

void G3DSYSTEM::PainterSort() {
  bandsListed = false;
  sortedRows = nullptr;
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
  uint32_t* farthest = sortFar;
  uint32_t* rows = shapeRows;
  G3DSHAPE** table = shapeTable;
  const bool withRows = bandRows;
  const float nearClipZ = draw != nullptr ? draw->GetNearClipZ() : 0.0f;
  // The passes below cut the table into the same ranges each time, one
  // range a part of a run on the frame's threads. A least significant digit
  // radix sort, stable across the ranges: each range counts its keys'
  // digits, and a bucket's keys go range by range, each range's in its own
  // order, so equal keys stay in table order whatever the number of threads.
  const int ranges = SortRanges(count);
  FRAMEPOOL* const threads = ranges > 1 ? pool : nullptr;
  uint32_t oneRange[DIGITS * RADIX];
  uint32_t* counts = ranges > 1 ? digitCounts : oneRange;
  auto bucket = [&](int r, int d, uint32_t digit) -> uint32_t& {
    return counts[(static_cast<size_t>(r) * DIGITS + static_cast<size_t>(d)) * RADIX + digit];
  };

  // Every shape read once, in table order: its keys, the digits' counts,
  // and the rows for a frame drawn in bands.
  uint64_t* from = sortKeys;
  uint64_t* to = sortWork;
  EachRange(threads, count, ranges, [&](int r, int begin, int end) {
    uint32_t* c = &bucket(r, 0, 0);
    std::fill(c, c + DIGITS * RADIX, 0u);
    for (int i = begin; i < end; ++i) {
      const G3DSHAPE* shape = table[i];
      const uint32_t depth = FarthestFirst(shape->depthMin);
      from[i] = static_cast<uint64_t>(depth) << 32 | static_cast<uint32_t>(i);
      for (int d = 0; d < DIGITS; ++d)
        ++c[static_cast<uint32_t>(d) * RADIX + ((depth >> (d * DIGIT_BITS)) & DIGIT_MASK)];
      farthest[i] = FarthestFirst(shape->depthMax);
      if (withRows)
        rows[i] = ShapeRowsOf(shape, nearClipZ);
    }
  });
  // The upper halves sorted, one digit a pass; a digit all keys share is
  // skipped (the counts' totals do not depend on the keys' order).
  bool countsFit = true; // the counts are those of `from`'s ranges
  for (int d = 0; d < DIGITS; ++d) {
    const uint32_t first = DigitOf(from[0], d);
    uint32_t same = 0;
    for (int r = 0; r < ranges; ++r)
      same += bucket(r, d, first);
    if (same == static_cast<uint32_t>(count))
      continue;
    if (!countsFit)
      EachRange(threads, count, ranges, [&](int r, int begin, int end) {
        uint32_t* c = &bucket(r, d, 0);
        std::fill(c, c + RADIX, 0u);
        for (int i = begin; i < end; ++i)
          ++c[DigitOf(from[i], d)];
      });
    uint32_t sum = 0;
    for (uint32_t digit = 0; digit < RADIX; ++digit)
      for (int r = 0; r < ranges; ++r) {
        uint32_t& b = bucket(r, d, digit);
        const uint32_t n = b;
        b = sum;
        sum += n;
      }
    EachRange(threads, count, ranges, [&](int r, int begin, int end) {
      uint32_t* c = &bucket(r, d, 0);
      for (int i = begin; i < end; ++i) {
        const uint64_t key = from[i];
        to[c[DigitOf(key, d)]++] = key;
      }
    });
    std::swap(from, to);
    countsFit = false;
  }

  // Runs of one nearest depth put in the order of the farthest, then the
  // index: each run by the range it starts in (a range's start moved past a
  // run begun before it, looked for from the last range back so that no key
  // is looked at twice). For shapes whose depths are numbers and whose
  // nearest depth is not past their farthest, this is CompareShape's order.
  int runStart[2 * 256 + 2];
  runStart[ranges] = count;
  for (int r = ranges - 1; r >= 0; --r) {
    int at = FRAMEPOOL::RangeStart(count, ranges, r);
    while (at > 0 && at < runStart[r + 1] && Upper(from[at]) == Upper(from[at - 1]))
      ++at;
    runStart[r] = std::min(at, runStart[r + 1]);
  }
  uint64_t* sorted = from;
  EachRange(threads, ranges, ranges, [&](int r, int, int) {
    for (int start = runStart[r]; start < runStart[r + 1];) {
      const uint32_t depth = Upper(sorted[start]);
      int end = start + 1;
      while (end < count && Upper(sorted[end]) == depth)
        ++end;
      if (end - start > 1)
        OrderRun(sorted + start, end - start, farthest);
      start = end;
    }
  });

  // The table put in that order through the indices: gathered into the
  // other buffer (loads that do not wait on each other), then copied back;
  // for bands, the rows too, into the farthest depths' buffer, done with.
  uint64_t* gathered = to;
  uint32_t* rowsSorted = farthest;
  EachRange(threads, count, ranges, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i) {
      const uint32_t index = static_cast<uint32_t>(sorted[i]);
      gathered[i] = reinterpret_cast<uintptr_t>(table[index]);
      if (withRows)
        rowsSorted[i] = rows[index];
    }
  });
  EachRange(threads, count, ranges, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i)
      table[i] = reinterpret_cast<G3DSHAPE*>(static_cast<uintptr_t>(gathered[i]));
  });
  if (withRows) {
    sortedRows = rowsSorted;
    // The sorted keys are done with: their buffer holds the bands' lists.
    ListBands(rowsSorted, reinterpret_cast<uint32_t*>(sorted), 2 * static_cast<int64_t>(count), ranges);
  }
}
