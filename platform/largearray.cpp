// LARGEARRAY: a frame reads a big mesh's triangles and points in depth order,
// all over its arrays; with small pages nearly each of those reads also misses
// the processor's address translation cache, with 2 MB pages none do. Pages
// are only asked for (Linux: madvise); elsewhere the arrays are plain memory.
#include "platform/largearray.h"

#include <cstdlib>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t LINE = 64;
constexpr size_t LARGE_PAGE = size_t{2} << 20;

} // namespace

void* LARGEARRAY::Allocate(size_t bytes) {
  const size_t alignment = bytes >= LARGE_PAGE ? LARGE_PAGE : LINE;
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  void* memory = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
  // Only the pages the array fills: a large page at its end would be
  // resident though the array uses a part of it.
  if (memory != nullptr && alignment == LARGE_PAGE)
    madvise(memory, bytes / LARGE_PAGE * LARGE_PAGE, MADV_HUGEPAGE);
#endif
  return memory;
}

void LARGEARRAY::Release(void* memory) {
  std::free(memory);
}
