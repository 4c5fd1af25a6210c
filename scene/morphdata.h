// MORPHDATA: a morph in progress: how many steps it has, how many were taken
// and the per-step movement of every point.
#pragma once

#include "scene/flpvector.h"

struct MORPHDATA {
  MORPHDATA() = default;
  MORPHDATA(const MORPHDATA&) = delete;
  MORPHDATA& operator=(const MORPHDATA&) = delete;
  ~MORPHDATA() { delete[] deltas; }

  int steps = 0;
  int current = 0;
  FLPVECTOR* deltas = nullptr; // one per point of the target, owned
  int numDeltas = 0;
};
