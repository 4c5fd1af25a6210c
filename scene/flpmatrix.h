// FLPMATRIX: a 4 x 4 single-precision matrix stored row by row; element
// [r][c] sits at position 4r + c. Points are row vectors: (x, y, z, 1) x M.
#pragma once

struct FLPMATRIX {
  float m[4][4] = {};

  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }
};
