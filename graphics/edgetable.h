// EDGETABLE: the left and right end of every scan line of a convex polygon,
// with the texture position at each end. The entry arrays belong to GRAFIX.
#pragma once

#include "graphics/polygon.h"

class EDGETABLE {
public:
  EDGETABLE() = default;
  ~EDGETABLE() = default;

  int topLine = 0;
  int numLines = 0;
  // Entry i describes scan line topLine + i; x, u and v are used.
  POLYPOINT* leftEdges = nullptr;
  POLYPOINT* rightEdges = nullptr;
};
