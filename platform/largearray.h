// LARGEARRAY: the big arrays of a mesh (millions of records), value-initialised,
// on large pages where the system gives them on request.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

class LARGEARRAY {
public:
  // count value-initialised records, or null when the memory cannot be had.
  // Freed only by Delete.
  template <typename T> static T* New(size_t count) {
    static_assert(std::is_trivially_destructible_v<T>, "Delete runs no destructors");
    if (count > static_cast<size_t>(-1) / sizeof(T))
      return nullptr;
    T* array = static_cast<T*>(Allocate(count * sizeof(T)));
    if (array != nullptr)
      std::uninitialized_value_construct_n(array, count);
    return array;
  }
  template <typename T> static void Delete(T*& array) {
    Release(array);
    array = nullptr;
  }

private:
  // Aligned to a cache line, and a big array to a large page, whose whole
  // pages are asked for as large ones before anything is written.
  static void* Allocate(size_t bytes);
  static void Release(void* memory);
};
