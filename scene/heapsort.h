// HeapSort: an in-place heap sort that moves the elements exactly as the GNU
// C++ library's std::make_heap and std::sort_heap do, on every standard
// library. The painter's order of shapes that compare equal (or overlap) is
// whatever the heap leaves, and every stored picture has that order: the
// web build's library builds its heaps differently, so the sort is spelled
// out here. Allocates nothing.
#pragma once

#include <utility>

namespace heapsort {

// The hole at `hole` filled by value, moved up towards top while its parent
// is less.
template <typename T, typename LESS> void PushUp(T* first, long hole, long top, T value, LESS& less) {
  long parent = (hole - 1) / 2;
  while (hole > top && less(first[parent], value)) {
    first[hole] = std::move(first[parent]);
    hole = parent;
    parent = (hole - 1) / 2;
  }
  first[hole] = std::move(value);
}

// The hole at `hole` moved down to a leaf along the greater children, then
// value pushed up from there.
template <typename T, typename LESS> void Adjust(T* first, long hole, long length, T value, LESS& less) {
  const long top = hole;
  long child = hole;
  while (child < (length - 1) / 2) {
    child = 2 * (child + 1);
    if (less(first[child], first[child - 1]))
      --child;
    first[hole] = std::move(first[child]);
    hole = child;
  }
  if ((length & 1) == 0 && child == (length - 2) / 2) {
    child = 2 * (child + 1);
    first[hole] = std::move(first[child - 1]);
    hole = child - 1;
  }
  PushUp(first, hole, top, std::move(value), less);
}

} // namespace heapsort

// Sorts first[0..count) ascending by less (as std::make_heap then
// std::sort_heap of the GNU library would).
template <typename T, typename LESS> void HeapSort(T* first, long count, LESS less) {
  if (count < 2)
    return;
  for (long parent = (count - 2) / 2;; --parent) {
    T value = std::move(first[parent]);
    heapsort::Adjust(first, parent, count, std::move(value), less);
    if (parent == 0)
      break;
  }
  for (long last = count - 1; last > 0; --last) {
    T value = std::move(first[last]);
    first[last] = std::move(first[0]);
    heapsort::Adjust(first, 0L, last, std::move(value), less);
  }
}
