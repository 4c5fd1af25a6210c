// POLYGON: owns its point array.
#include "graphics/polygon.h"

#include <new>

POLYGON::~POLYGON() {
  DestroyPoints();
}

int POLYGON::CreatePoints(int n) {
  DestroyPoints();
  if (n <= 0)
    return 1;
  points = new (std::nothrow) POLYPOINT[n];
  if (points == nullptr)
    return 0;
  numPoints = n;
  return 1;
}

void POLYGON::DestroyPoints() {
  delete[] points;
  // With the pointer null, a second call, such as the destructor's after an explicit one, deletes
  // nothing.
  points = nullptr;
  numPoints = 0;
}
