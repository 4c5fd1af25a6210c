// Matrix and vector functions with the system's own angle constant.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/g3dmath.h"
#include "tests/scene/scenefixtures.h"

using scenefixtures::ExpectNear;

namespace {

FLPVECTOR V(float x, float y, float z) {
  FLPVECTOR v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

} // namespace

TEST(Matrix, TranslateThenScaleAppliesTheScaleAfterwards) {
  FLPMATRIX m;
  InitMatrix(m);
  Translate(m, 1, 2, 3);
  ExpectNear(TransformPoint(V(0, 0, 0), m), 1, 2, 3);
  Scale(m, 2);
  ExpectNear(TransformPoint(V(0, 0, 0), m), 2, 4, 6);

  FLPMATRIX n;
  InitMatrix(n);
  Scale(n, 2);
  Translate(n, 1, 2, 3);
  ExpectNear(TransformPoint(V(0, 0, 0), n), 1, 2, 3);
  ExpectNear(TransformPoint(V(1, 1, 1), n), 3, 4, 5);
}

TEST(Matrix, RotationUsesTheSystemsAngleConstant) {
  // 90 degrees about y: theta = -90 * 6.281 / 360 = -1.570250 rad.
  EXPECT_DOUBLE_EQ(DegreesToRadians(90.0f), -90.0 * 6.281 / 360.0);
  FLPMATRIX m;
  InitMatrix(m);
  RotateXYZ(m, 0, 90, 0);
  FLPVECTOR p = TransformPoint(V(1, 0, 0), m);
  EXPECT_NEAR(p.x, 0.000546f, 1e-6f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_NEAR(p.z, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p.x, static_cast<float>(std::cos(-1.57025)));
  EXPECT_FLOAT_EQ(p.z, -static_cast<float>(std::sin(-1.57025)));

  // A full 360 degrees is not quite a turn.
  FLPMATRIX full;
  InitMatrix(full);
  RotateXYZ(full, 0, 360, 0);
  EXPECT_NEAR(full[2][0], 0.002185f, 1e-6f); // sin(6.281)... with the sign of Ry
  EXPECT_NEAR(full[0][0], 0.9999976f, 1e-7f);
  EXPECT_FLOAT_EQ(full[0][0], static_cast<float>(std::cos(-6.281)));
  EXPECT_FLOAT_EQ(full[2][0], static_cast<float>(std::sin(-6.281)));
}

TEST(Matrix, RotationOrdersDiffer) {
  FLPMATRIX xyz, yxz;
  InitMatrix(xyz);
  InitMatrix(yxz);
  RotateXYZ(xyz, 30, 45, 10);
  RotateYXZ(yxz, 30, 45, 10);
  FLPVECTOR a = TransformPoint(V(1, 2, 3), xyz);
  FLPVECTOR b = TransformPoint(V(1, 2, 3), yxz);
  EXPECT_GT(std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z), 0.01f);
  // Both keep lengths.
  EXPECT_NEAR(FLPVectorMagnitude(a), std::sqrt(14.0f), 1e-5f);
  EXPECT_NEAR(FLPVectorMagnitude(b), std::sqrt(14.0f), 1e-5f);

  // RotateYXZ is Ry x Rx x Rz built by hand.
  FLPMATRIX byHand;
  InitMatrix(byHand);
  RotateXYZ(byHand, 0, 45, 0);
  RotateXYZ(byHand, 30, 0, 0);
  RotateXYZ(byHand, 0, 0, 10);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(byHand[r][c], yxz[r][c]);
}

TEST(Matrix, ProductKeepsExtendedPrecisionInItsGrouping) {
  // a[0] . b[.][0] = 1e8 + (1 + (-1e8 + 0)): single-precision sums lose the 1,
  // the extended grouping of the system keeps it.
  FLPMATRIX a, b, c;
  InitMatrix(b);
  a[0][0] = 1e8f;
  a[0][1] = 1.0f;
  a[0][2] = -1e8f;
  a[0][3] = 0.0f;
  b[0][0] = 1.0f;
  b[1][0] = 1.0f;
  b[2][0] = 1.0f;
  MultMatrix(a, b, c);
  EXPECT_EQ(c[0][0], 1.0f);

  FLPMATRIX id, copy;
  InitMatrix(id);
  CopyMatrix(a, copy);
  MultMatrix(copy, id, c);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(c[r][k], a[r][k]);
}

TEST(Vector, OperationsAndTheirArgumentOrder) {
  FLPVECTOR out;
  FLPVectorSub(V(1, 1, 1), V(2, 3, 4), out); // b - a
  ExpectNear(out, 1, 2, 3, 0);
  FLPVectorAdd(V(1, 1, 1), V(2, 3, 4), out);
  ExpectNear(out, 3, 4, 5, 0);
  FLPVectorCross(V(1, 0, 0), V(0, 1, 0), out);
  ExpectNear(out, 0, 0, 1, 0);
  FLPVECTOR a = V(1, 2, 3);
  FLPVectorCross(a, V(4, 5, 6), a); // output may alias an input
  ExpectNear(a, -3, 6, -3, 0);
  EXPECT_EQ(FLPVectorDot(V(1, 2, 3), V(4, 5, 6)), 32.0f);
  EXPECT_EQ(FLPVectorMagnitude(V(3, 0, 4)), 5.0f);
  EXPECT_EQ(FLPVectorDistance(V(1, 1, 1), V(4, 1, 5)), 5.0f);

  FLPVECTOR zero = V(0, 0, 0);
  FLPVectorNormalize(zero);
  ExpectNear(zero, 0, 0, 0, 0);
  FLPVECTOR v = V(3, 0, 4);
  v.w = 7.0f;
  FLPVectorNormalize(v);
  ExpectNear(v, 0.6f, 0, 0.8f);
  EXPECT_EQ(v.w, 7.0f); // w is carried, never examined
}
