// G3DSYSTEM's painter's sort: compact keys (the nearest depth above, the
// table index below) sorted by bytes, which reads each shape once instead of
// at every comparison; equal nearest depths are then ordered by the farthest.
#include <algorithm>
#include <cstring>

#include "raster/g3ddraw.h"
#include "scene/framepool.h"
#include "scene/frametimes.h"
#include "scene/g3dshape.h"
#include "scene/g3dsystem.h"
#include "scene/heapsort.h"
#include "scene/shaperows.h"
#include "scene/sortkey.h"

namespace {

// The first pass spreads the keys over at most this many buckets by their
// top bits; each bucket is then sorted on its own, in the cache.
constexpr int TOP_BITS = 11;
constexpr uint32_t TOP_BUCKETS = 1u << TOP_BITS;
// A bucket's keys are sorted by digits of this many bits, or by insertion
// when there are few of them.
constexpr int LOCAL_BITS = 8;
constexpr uint32_t LOCAL_RADIX = 1u << LOCAL_BITS;
constexpr int INSERTION_MOST = 32;
// The fewest keys a range spreads into one bucket, on average, when the
// table is cut into several ranges.
constexpr int SHARE_LEAST = 32;
// Below this many shapes a range the sort's passes are not worth sharing.
constexpr int SORT_GRAIN = 4096;
constexpr int MOST_RANGES = 2 * 256;

inline uint32_t Upper(uint64_t key) {
  return static_cast<uint32_t>(key >> 32);
}

// body(range, begin, end) over `ranges` ranges of [0, count): on the pool
// when there are several.
template <typename BODY> void EachRange(FRAMEPOOL* pool, int count, int ranges, const BODY& body) {
  if (pool == nullptr || ranges <= 1)
    body(0, 0, count);
  else
    pool->Split(count, ranges, body);
}

void InsertionSort(uint64_t* keys, int n) {
  for (int i = 1; i < n; ++i) {
    const uint64_t key = keys[i];
    int j = i;
    for (; j > 0 && keys[j - 1] > key; --j)
      keys[j] = keys[j - 1];
    keys[j] = key;
  }
}

// The n keys of one bucket, whose upper halves minus `base` agree above
// bit `bits`, in order of the whole key (the index breaks ties, as a stable
// sort of the upper halves would); spare has room for n keys.
void SortBucket(uint64_t* keys, uint64_t* spare, int n, uint32_t base, int bits) {
  if (n < 2 || bits == 0)
    return; // one upper half: already in index order
  if (n <= INSERTION_MOST) {
    InsertionSort(keys, n);
    return;
  }
  constexpr int MOST_DIGITS = (32 + LOCAL_BITS - 1) / LOCAL_BITS;
  // As few digits as LOCAL_BITS allow, each as narrow as they can be: fewer
  // counters to clear and sum for the same passes.
  const int digits = (bits + LOCAL_BITS - 1) / LOCAL_BITS;
  const int digitBits = (bits + digits - 1) / digits;
  const uint32_t radix = 1u << digitBits, mask = radix - 1;
  uint32_t counts[MOST_DIGITS][LOCAL_RADIX];
  for (int d = 0; d < digits; ++d)
    std::fill(counts[d], counts[d] + radix, 0u);
  for (int i = 0; i < n; ++i) {
    const uint32_t v = Upper(keys[i]) - base;
    for (int d = 0; d < digits; ++d)
      ++counts[d][(v >> (d * digitBits)) & mask];
  }
  uint64_t* from = keys;
  uint64_t* to = spare;
  for (int d = 0; d < digits; ++d) {
    const int shift = d * digitBits;
    uint32_t* c = counts[d];
    if (c[((Upper(from[0]) - base) >> shift) & mask] == static_cast<uint32_t>(n))
      continue;
    uint32_t sum = 0;
    for (uint32_t b = 0; b < radix; ++b) {
      const uint32_t k = c[b];
      c[b] = sum;
      sum += k;
    }
    for (int i = 0; i < n; ++i) {
      const uint64_t key = from[i];
      to[c[((Upper(key) - base) >> shift) & mask]++] = key;
    }
    std::swap(from, to);
  }
  if (from != keys)
    std::memcpy(keys, from, static_cast<size_t>(n) * sizeof(uint64_t));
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
  sortedBands = false;
  frameBands = 0;
  if (shapeTable == nullptr || numShapes < 2) {
    keysMade = false;
    return;
  }
  const int count = numShapes;
  if (count > sortCapacity || sortKeys == nullptr || sortWork == nullptr || sortFar == nullptr) {
    // Without room for the keys (a table made larger than its sort buffers
    // and then filled): a heap sort in place, which allocates nothing either,
    // though shapes of equal depths then come in the heap's order.
    auto drawnFirst = [](G3DSHAPE* a, G3DSHAPE* b) { return CompareShape(&a, &b) < 0; };
    HeapSort(shapeTable, count, drawnFirst);
    keysMade = false;
    return;
  }
  uint32_t* farthest = sortFar;
  uint32_t* rows = shapeRows;
  G3DSHAPE** table = shapeTable;
  const bool withRows = bandRows;
  const float nearClipZ = draw != nullptr ? draw->GetNearClipZ() : 0.0f;
  // Corners this near the viewport are drawn from their own truncations
  // (the rasterizer clips only corners some thousands of pixels beyond it).
  float box[4] = {0, 0, -1, -1};
  if (draw != nullptr) {
    const RECTANGLE port = draw->GetViewPort();
    SHAPEROWS::Box(port.left, port.top, port.right, port.bottom, box);
  }
  // The rows, unless registration wrote them.
  const bool rowsHere = withRows && !rowsRegistered;
  // The passes over the table cut it into the same ranges each time, one
  // range a part of a run on the frame's threads.
  const int ranges = SortRanges(count);
  FRAMEPOOL* const threads = ranges > 1 ? pool : nullptr;
  uint32_t oneRange[TOP_BUCKETS];
  uint32_t* counts = ranges > 1 ? digitCounts : oneRange;
  uint32_t lowest[MOST_RANGES], highest[MOST_RANGES];

  // Every shape read once, in table order: its keys, and the rows for a
  // frame drawn in bands.
  uint64_t* keys = sortKeys;
  uint64_t* spread = sortWork;
  if (keysMade && !rowsHere) {
    // Registration made the keys as it went.
    lowest[0] = madeLow;
    highest[0] = madeHigh;
    for (int r = 1; r < ranges; ++r) {
      lowest[r] = madeLow;
      highest[r] = madeHigh;
    }
  } else {
    EachRange(threads, count, ranges, [&](int r, int begin, int end) {
      uint32_t lo = ~0u, hi = 0;
      for (int i = begin; i < end; ++i) {
        const G3DSHAPE* shape = table[i];
        const uint32_t depth = FarthestFirst(shape->depthMin);
        keys[i] = static_cast<uint64_t>(depth) << 32 | static_cast<uint32_t>(i);
        lo = std::min(lo, depth);
        hi = std::max(hi, depth);
        farthest[i] = FarthestFirst(shape->depthMax);
        if (rowsHere)
          rows[i] = ShapeRowsOf(shape, nearClipZ, box);
      }
      lowest[r] = lo;
      highest[r] = hi;
    });
  }
  keysMade = false;
  FRAMETIMES::Mark(1, "sort-keys");
  const uint32_t base = *std::min_element(lowest, lowest + ranges);
  const uint32_t span = *std::max_element(highest, highest + ranges) - base;
  // The keys' top bits (of their distance from the least) spread them over
  // buckets, as many as the keys justify, stably: each range counts its
  // keys, and a bucket takes its keys range by range, each range's in table
  // order. The rest of a bucket's bits are then sorted in the bucket.
  const int spanBits = span == 0 ? 0 : 32 - __builtin_clz(span);
  // Shared among ranges, each range's share of a bucket is kept to
  // SHARE_LEAST keys or more on average: threads spreading into neighbouring
  // shares of one bucket write the same cache lines, which they then take
  // from each other.
  const int64_t shares = ranges > 1 ? 2 * static_cast<int64_t>(SHARE_LEAST) * ranges : 0;
  int topBits = 1;
  while (topBits < TOP_BITS && (count >> (topBits + 3)) > 0 && (count >> topBits) >= shares)
    ++topBits;
  topBits = std::min(topBits, spanBits);
  const int lowBits = spanBits - topBits;
  const uint32_t buckets = (span >> lowBits) + 1;
  EachRange(threads, count, ranges, [&](int r, int begin, int end) {
    uint32_t* c = counts + static_cast<size_t>(r) * TOP_BUCKETS;
    std::fill(c, c + buckets, 0u);
    for (int i = begin; i < end; ++i)
      ++c[(Upper(keys[i]) - base) >> lowBits];
  });
  uint32_t bucketStart[TOP_BUCKETS + 1];
  uint32_t sum = 0;
  for (uint32_t b = 0; b < buckets; ++b) {
    bucketStart[b] = sum;
    for (int r = 0; r < ranges; ++r) {
      uint32_t& c = counts[static_cast<size_t>(r) * TOP_BUCKETS + b];
      const uint32_t n = c;
      c = sum;
      sum += n;
    }
  }
  bucketStart[buckets] = sum;
  EachRange(threads, count, ranges, [&](int r, int begin, int end) {
    uint32_t* c = counts + static_cast<size_t>(r) * TOP_BUCKETS;
    for (int i = begin; i < end; ++i) {
      const uint64_t key = keys[i];
      spread[c[(Upper(key) - base) >> lowBits]++] = key;
    }
  });

  // The buckets in groups of about equal keys, one group a part: each
  // bucket sorted (the first buffer, done with, as the spare), its runs of
  // one nearest depth put in the order of the farthest, then of the index
  // (a run never leaves its bucket), and its shapes gathered into the first
  // buffer in that order. For shapes whose depths are numbers and whose
  // nearest depth is not past their farthest, this is CompareShape's order.
  FRAMETIMES::Mark(2, "sort-spread");
  int groupStart[MOST_RANGES + 1];
  groupStart[0] = 0;
  {
    uint32_t b = 0;
    for (int g = 1; g < ranges; ++g) {
      const uint64_t share =
          static_cast<uint64_t>(count) * static_cast<uint64_t>(g) / static_cast<uint64_t>(ranges);
      while (b < buckets && bucketStart[b + 1] <= share)
        ++b;
      groupStart[g] = static_cast<int>(b);
    }
    groupStart[ranges] = static_cast<int>(buckets);
  }
  uint64_t* gathered = keys;
  EachRange(threads, ranges, ranges, [&](int g, int, int) {
    for (int b = groupStart[g]; b < groupStart[g + 1]; ++b) {
      const int first = static_cast<int>(bucketStart[b]);
      const int last = static_cast<int>(bucketStart[b + 1]);
      // The next bucket's table entries and farthest keys, scattered over
      // the frame's registration, are asked for while this one is sorted:
      // into the second-level cache, as a bucket's hundreds of lines would
      // crowd out of the first the very keys being sorted.
      if (b + 1 < groupStart[g + 1])
        for (uint32_t i = bucketStart[b + 1]; i < bucketStart[b + 2]; ++i) {
          const uint32_t index = static_cast<uint32_t>(spread[i]);
          __builtin_prefetch(&table[index], 0, 2);
          __builtin_prefetch(&farthest[index], 0, 2);
        }
      uint64_t* run = spread + first;
      SortBucket(run, gathered + first, last - first, base, lowBits);
      for (int start = first; start < last;) {
        const uint32_t depth = Upper(spread[start]);
        int end = start + 1;
        while (end < last && Upper(spread[end]) == depth)
          ++end;
        if (end - start > 1)
          OrderRun(spread + start, end - start, farthest);
        start = end;
      }
      for (int i = first; i < last; ++i)
        gathered[i] = reinterpret_cast<uintptr_t>(table[static_cast<uint32_t>(spread[i])]);
    }
  });

  FRAMETIMES::Mark(3, "sort-buckets");
  // The table copied back in that order; for bands, the rows too, into the
  // farthest depths' buffer, done with, and for the bands' lists each
  // shape's rows turned into the bands it meets, which are counted.
  uint32_t* rowsSorted = farthest;
  const bool listing = withRows && StartBands(ranges);
  sortedBands = listing;
  EachRange(threads, count, ranges, [&](int r, int begin, int end) {
    for (int i = begin; i < end; ++i)
      table[i] = reinterpret_cast<G3DSHAPE*>(static_cast<uintptr_t>(gathered[i]));
    if (withRows)
      for (int i = begin; i < end; ++i)
        rowsSorted[i] = rows[static_cast<uint32_t>(spread[i])];
    if (listing)
      CountBands(r, rowsSorted, begin, end);
  });
  FRAMETIMES::Mark(4, "sort-copy");
  if (withRows) {
    sortedRows = rowsSorted;
    // The sorted keys are done with: their buffer holds the bands' lists.
    if (listing)
      ListBands(rowsSorted, reinterpret_cast<uint32_t*>(spread), 2 * static_cast<int64_t>(count), ranges);
  }
}
