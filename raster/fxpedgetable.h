// FXPEDGETABLE: the left and right edge tables of one polygon, one entry per
// scan line from the top line down.
#pragma once

#include <cstdint>

#include "raster/fxpedge.h"

struct FXPEDGETABLE {
  int32_t topLine = 0;
  int32_t numLines = 0;
  FXPEDGE* leftEdges = nullptr;
  FXPEDGE* rightEdges = nullptr;
};
