// Matrix and vector functions; the matrix product keeps the extended-precision
// grouping that every stored transform depends on.
#include "scene/g3dmath.h"

#include <cmath>

#include "platform/extendedfloat.h"

// Builds elementary 4 x 4 matrices and multiplies them onto a caller's matrix from the right.
// Points are row vectors with translation in row 3, so a transform added later acts on the result
// of the earlier ones. Each builder starts from InitMatrix, sets its own cells and goes through
// PostMultiply; the vector helpers work on plain x, y, z.
double DegreesToRadians(float degrees) {
  // 90 degrees becomes -1.57025, slightly short of a quarter turn, so its cosine comes out near
  // 0.0005 instead of 0.
  return -static_cast<double>(degrees) * G3D_ANGLE_FACTOR / 360.0;
}

void InitMatrix(FLPMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m[r][c] = r == c ? 1.0f : 0.0f;
}

void CopyMatrix(const FLPMATRIX& source, FLPMATRIX& destination) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      destination[r][c] = source[r][c];
}

void MultMatrix(const FLPMATRIX& a, const FLPMATRIX& b, FLPMATRIX& c) {
  using X = EXTENDED;
  // Sums run from the last product to the first in X and are rounded to float once per cell;
  // regrouping them can change the low bits.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      c[i][j] =
          static_cast<float>(X(a[i][0]) * X(b[0][j]) +
                             (X(a[i][1]) * X(b[1][j]) + (X(a[i][2]) * X(b[2][j]) + X(a[i][3]) * X(b[3][j]))));
}

namespace {

// m := m x t, through a second temporary as every elementary transform does.
void PostMultiply(FLPMATRIX& m, const FLPMATRIX& t) {
  FLPMATRIX product;
  MultMatrix(m, t, product);
  CopyMatrix(product, m);
}

// With the negated angle, +90 degrees gives s near -1 and carries (0, 1, 0) to about (0, 0, -1).
void RotationX(FLPMATRIX& t, float degrees) {
  double theta = DegreesToRadians(degrees);
  float s = static_cast<float>(std::sin(theta));
  float c = static_cast<float>(std::cos(theta));
  InitMatrix(t);
  t[1][1] = c;
  t[1][2] = s;
  t[2][1] = -s;
  t[2][2] = c;
}

void RotationY(FLPMATRIX& t, float degrees) {
  double theta = DegreesToRadians(degrees);
  float s = static_cast<float>(std::sin(theta));
  float c = static_cast<float>(std::cos(theta));
  InitMatrix(t);
  t[0][0] = c;
  t[0][2] = -s;
  t[2][0] = s;
  t[2][2] = c;
}

void RotationZ(FLPMATRIX& t, float degrees) {
  double theta = DegreesToRadians(degrees);
  float s = static_cast<float>(std::sin(theta));
  float c = static_cast<float>(std::cos(theta));
  InitMatrix(t);
  t[0][0] = c;
  t[0][1] = s;
  t[1][0] = -s;
  t[1][1] = c;
}

} // namespace

void Translate(FLPMATRIX& m, float tx, float ty, float tz) {
  FLPMATRIX t;
  InitMatrix(t);
  t[3][0] = tx;
  t[3][1] = ty;
  t[3][2] = tz;
  PostMultiply(m, t);
}

// Multiplying from the right also scales a translation already in m: a row 3 of (10, 0, 0) becomes
// (20, 0, 0) for s = 2.
void Scale(FLPMATRIX& m, float s) {
  FLPMATRIX t;
  InitMatrix(t);
  t[0][0] = s;
  t[1][1] = s;
  t[2][2] = s;
  PostMultiply(m, t);
}

void RotateXYZ(FLPMATRIX& m, float ax, float ay, float az) {
  FLPMATRIX t;
  RotationX(t, ax);
  PostMultiply(m, t);
  RotationY(t, ay);
  PostMultiply(m, t);
  RotationZ(t, az);
  PostMultiply(m, t);
}

void RotateYXZ(FLPMATRIX& m, float ax, float ay, float az) {
  FLPMATRIX t;
  RotationY(t, ay);
  PostMultiply(m, t);
  RotationX(t, ax);
  PostMultiply(m, t);
  RotationZ(t, az);
  PostMultiply(m, t);
}

float FLPVectorDistance(const FLPVECTOR& a, const FLPVECTOR& b) {
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  float dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void FLPVectorAdd(const FLPVECTOR& a, const FLPVECTOR& b, FLPVECTOR& out) {
  out.x = a.x + b.x;
  out.y = a.y + b.y;
  out.z = a.z + b.z;
}

void FLPVectorCross(const FLPVECTOR& a, const FLPVECTOR& b, FLPVECTOR& out) {
  FLPVECTOR r;
  r.x = a.y * b.z - a.z * b.y;
  r.y = a.z * b.x - a.x * b.z;
  r.z = a.x * b.y - a.y * b.x;
  // Building in r lets out be the same vector as a or b, and w keeps the value out had.
  r.w = out.w;
  out = r;
}
