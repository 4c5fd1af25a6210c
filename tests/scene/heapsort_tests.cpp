// HeapSort against the GNU library's own heap sort: the same permutation
// for tables with many equal keys, and for an order that is no order at all
// (overlapping ranges, as the painter's comparison of shapes can be).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "scene/heapsort.h"

#ifdef __GLIBCXX__

namespace {

struct ITEM {
  int low, high; // a range, like a shape's depths
  int id;
};

} // namespace

TEST(HeapSort, MovesTheElementsAsTheGnuHeapSortDoes) {
  std::mt19937 random(17);
  // Ties: few distinct keys. Overlaps: "less" when one range lies past the
  // other, else by the low end, which is not a strict weak order.
  auto byKey = [](const ITEM& a, const ITEM& b) { return a.low < b.low; };
  auto overlapping = [](const ITEM& a, const ITEM& b) {
    if (a.low > b.high)
      return false;
    if (a.high < b.low)
      return true;
    return a.high > b.high;
  };
  for (int size : {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 100, 1001}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<ITEM> items(static_cast<size_t>(size));
      for (int i = 0; i < size; ++i) {
        const int low = static_cast<int>(random() % (round % 2 == 0 ? 4 : 50));
        items[static_cast<size_t>(i)] = {low, low + static_cast<int>(random() % 30), i};
      }
      for (int comparison = 0; comparison < 2; ++comparison) {
        std::vector<ITEM> expected = items, actual = items;
        if (comparison == 0) {
          std::make_heap(expected.begin(), expected.end(), byKey);
          std::sort_heap(expected.begin(), expected.end(), byKey);
          HeapSort(actual.data(), size, byKey);
        } else {
          std::make_heap(expected.begin(), expected.end(), overlapping);
          std::sort_heap(expected.begin(), expected.end(), overlapping);
          HeapSort(actual.data(), size, overlapping);
        }
        for (int i = 0; i < size; ++i)
          ASSERT_EQ(actual[static_cast<size_t>(i)].id, expected[static_cast<size_t>(i)].id)
              << "size " << size << ", round " << round << ", comparison " << comparison << ", at " << i;
      }
    }
  }
}

#endif
