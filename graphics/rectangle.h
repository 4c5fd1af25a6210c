// RECTANGLE: a pixel rectangle with inclusive edges, passed by value.
#pragma once

struct RECTANGLE {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
};
