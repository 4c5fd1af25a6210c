// SHAPEROWS: the rows of the screen a triangle may draw, packed in one word
// for the bands of a frame drawn on several threads; worked out where its
// corners are at hand (registration, or the sort when registration did not).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scene/g3dscreenpoint.h"

class SHAPEROWS {
public:
  static constexpr int BIAS = 2;                 // rows are stored plus BIAS, held to 0 .. 65535
  static constexpr uint32_t ALL = 0x0000FFFFu;   // top 0, bottom 65535 (biased)
  static constexpr float EXACT_MARGIN = 1024.0f; // see Box
  static constexpr float EXACT_MOST = 12000.0f;

  // The box (left, top, right, bottom) around a viewport within which a
  // triangle's rows are taken to be exactly those of its corners: well
  // inside the range in which the rasterizer draws straight from its
  // truncated corners, without clipping. Whole numbers, exact as floats.
  static void Box(int left, int top, int right, int bottom, float* box) {
    box[0] = std::max(static_cast<float>(left) - EXACT_MARGIN, -EXACT_MOST);
    box[1] = std::max(static_cast<float>(top) - EXACT_MARGIN, -EXACT_MOST);
    box[2] = std::min(static_cast<float>(right) + EXACT_MARGIN, EXACT_MOST);
    box[3] = std::min(static_cast<float>(bottom) + EXACT_MARGIN, EXACT_MOST);
  }

  static uint32_t Biased(int row) { return static_cast<uint32_t>(std::clamp(row + BIAS, 0, 65535)); }
  static int Top(uint32_t rows) { return static_cast<int>(rows >> 16) - BIAS; }
  static int Bottom(uint32_t rows) { return static_cast<int>(rows & 0xFFFFu) - BIAS; }

  // The rows of the triangle with corners point[0..2] of `points` (of
  // numPoints). A triangle whose corners all lie in `box` draws the rows
  // from its top corner's truncation to its bottom one's; any other one
  // row wider on each side than its projected corners, as clipping moves
  // corners by a rounding; every row for one drawn through the near plane,
  // or one this cannot tell.
  static uint32_t Of(const G3DSCREENPOINT* points, int numPoints, const int* point, float nearClipZ,
                     const float* box) {
    float lo = 0, hi = 0;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      const int i = point[k];
      if (i < 0 || i >= numPoints || !(points[i].z >= nearClipZ))
        return ALL;
      const float x = points[i].x;
      const float y = points[i].y;
      if (!std::isfinite(y))
        return ALL;
      inside = inside && x >= box[0] && y >= box[1] && x < box[2] && y < box[3];
      lo = k == 0 ? y : std::min(lo, y);
      hi = k == 0 ? y : std::max(hi, y);
    }
    if (inside)
      return Biased(TruncRow(lo)) << 16 | Biased(TruncRow(hi));
    return Biased(FloorRow(lo) - 1) << 16 | Biased(FloorRow(hi) + 1);
  }

private:
  // A row's truncation and floor for a finite y, as integers without the C
  // library's calls; y is first held to a range whose every row Biased takes
  // to the same value as the unheld one's.
  static constexpr float ROW_LOW = -8.0f, ROW_HIGH = 70000.0f;
  static int TruncRow(float y) { return static_cast<int>(std::clamp(y, ROW_LOW, ROW_HIGH)); }
  static int FloorRow(float y) {
    const float held = std::clamp(y, ROW_LOW, ROW_HIGH);
    const int row = static_cast<int>(held);
    return held < static_cast<float>(row) ? row - 1 : row;
  }
};
