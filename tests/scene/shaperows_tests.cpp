// SHAPEROWS: a triangle's rows against a plain reference in doubles with
// the C library's floor and truncation (the rows as the rasterizer takes
// them), over random corners and the edges: the exact box's sides, the row
// range's ends, the near plane, non-numbers and infinities, bad indices;
// and the forms in lanes that registration takes (one triangle, four side by
// side), with their depth ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "scene/g3dmath.h"
#include "scene/shaperows.h"

namespace {

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

uint32_t Biased(double row) {
  return static_cast<uint32_t>(std::clamp(row + SHAPEROWS::BIAS, 0.0, 65535.0));
}

uint32_t Reference(const G3DSCREENPOINT* points, int numPoints, const int* point, float nearClipZ,
                   const double* box) {
  double lo = 0, hi = 0;
  bool inside = true;
  for (int k = 0; k < 3; ++k) {
    const int i = point[k];
    if (i < 0 || i >= numPoints || !(points[i].z >= nearClipZ))
      return SHAPEROWS::ALL;
    const double x = points[i].x, y = points[i].y;
    if (!std::isfinite(y))
      return SHAPEROWS::ALL;
    inside = inside && x >= box[0] && y >= box[1] && x < box[2] && y < box[3];
    lo = k == 0 ? y : std::min(lo, y);
    hi = k == 0 ? y : std::max(hi, y);
  }
  if (inside)
    return Biased(std::trunc(lo)) << 16 | Biased(std::trunc(hi));
  return Biased(std::floor(lo) - 1) << 16 | Biased(std::floor(hi) + 1);
}

} // namespace

TEST(ShapeRows, RowsAreThoseOfTheCornersTruncatedOrWidened) {
  float box[4];
  SHAPEROWS::Box(0, 0, 1023, 767, box);
  EXPECT_EQ(box[0], -1024.0f);
  EXPECT_EQ(box[3], 767.0f + 1024.0f);
  const double wide[4] = {box[0], box[1], box[2], box[3]};
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Values a corner's x or y takes: the box's sides and a hair either side,
  // fractions below zero, the ends of the row range and beyond.
  const float edges[] = {-1024.0f,
                         std::nextafter(-1024.0f, 0.0f),
                         std::nextafter(-1024.0f, -2000.0f),
                         1791.0f,
                         std::nextafter(1791.0f, 0.0f),
                         2047.0f,
                         -0.5f,
                         -1.0f,
                         -2.5f,
                         0.0f,
                         0.99999f,
                         383.5f,
                         65533.0f,
                         65533.5f,
                         70001.0f,
                         -12000.5f,
                         3.0e9f,
                         -3.0e9f,
                         inf,
                         -inf,
                         nan};
  G3DSCREENPOINT points[3];
  const int corners[3] = {0, 1, 2};
#if CORV_SHAPEROWS_LANES
  const SHAPEROWS::LANES lanes(10.0f, box);
  G3DSCREENPOINT quad[3][4];
  uint32_t want[4];
  float wantNear[4], wantFar[4];
#endif
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int n = 0; n < 200000; ++n) {
    for (G3DSCREENPOINT& p : points) {
      const bool edge = next() % 4 == 0;
      p.x = edge ? edges[next() % std::size(edges)] : static_cast<float>(next() % 400000) / 100.0f - 1500.0f;
      p.y = next() % 4 == 0 ? edges[next() % std::size(edges)]
                            : static_cast<float>(next() % 300000) / 100.0f - 1200.0f;
      const float odd[] = {9.999f, nan, 0.0f, -0.0f, 10.0f, inf};
      p.z = next() % 50 == 0 ? odd[next() % std::size(odd)] : 10.0f + static_cast<float>(next() % 1000);
    }
    const uint32_t rows = SHAPEROWS::Of(points, 3, corners, 10.0f, box);
    ASSERT_EQ(rows, Reference(points, 3, corners, 10.0f, wide))
        << n << ": (" << points[0].x << ", " << points[0].y << ", " << points[0].z << ") (" << points[1].x
        << ", " << points[1].y << ", " << points[1].z << ") (" << points[2].x << ", " << points[2].y << ", "
        << points[2].z << ")";
#if CORV_SHAPEROWS_LANES
    // The form registration takes, in lanes: the same rows, and the depth
    // range as MinValue and MaxValue give it, bit for bit (zeros of either
    // sign, NaNs).
    float nearest = 0, farthest = 0;
    ASSERT_EQ(SHAPEROWS::Of(lanes, points[0], points[1], points[2], nearest, farthest), rows) << n;
    const float z0 = points[0].z, z1 = points[1].z, z2 = points[2].z;
    ASSERT_EQ(Bits(nearest), Bits(MinValue(MinValue(z0, z1), z2))) << n;
    ASSERT_EQ(Bits(farthest), Bits(MaxValue(MaxValue(z0, z1), z2))) << n;
    // Four triangles side by side: each lane what the form of one gives.
    const int lane = n % 4;
    for (int k = 0; k < 3; ++k)
      quad[k][lane] = points[k];
    want[lane] = rows;
    wantNear[lane] = nearest;
    wantFar[lane] = farthest;
    if (lane == 3) {
      // Triangle t's corners are points 3t .. 3t + 2, listed backwards.
      G3DSCREENPOINT twelve[12];
      int corners4[4][3];
      for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) {
          twelve[11 - (3 * t + k)] = quad[k][t];
          corners4[t][k] = 11 - (3 * t + k);
        }
      const SHAPEROWS::FOUR four =
          SHAPEROWS::Of(lanes, twelve, corners4[0], corners4[1], corners4[2], corners4[3]);
      alignas(16) uint32_t got[4];
      alignas(16) float gotNear[4], gotFar[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(got), four.rows);
      _mm_store_ps(gotNear, four.nearest);
      _mm_store_ps(gotFar, four.farthest);
      for (int t = 0; t < 4; ++t) {
        ASSERT_EQ(got[t], want[t]) << n << " lane " << t;
        ASSERT_EQ(Bits(gotNear[t]), Bits(wantNear[t])) << n << " lane " << t;
        ASSERT_EQ(Bits(gotFar[t]), Bits(wantFar[t])) << n << " lane " << t;
      }
    }
#endif
  }
  // A corner index outside the mesh: every row.
  for (const int bad : {3, -1}) {
    const int outside[3] = {0, bad, 2};
    EXPECT_EQ(SHAPEROWS::Of(points, 3, outside, 10.0f, box), SHAPEROWS::ALL) << bad;
  }
}
