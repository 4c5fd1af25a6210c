// SHAPEROWS: the rows of the screen a triangle may draw, packed in one word
// for the bands of a frame drawn on several threads; worked out where its
// corners are at hand (registration, or the sort when registration did not).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "scene/g3dscreenpoint.h"

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#include <emmintrin.h>
#define CORV_SHAPEROWS_LANES 1
#else
#define CORV_SHAPEROWS_LANES 0
#endif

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
  // or one this cannot tell. Registration asks this of every front face:
  // the tests are taken together, with few branches.
  static uint32_t Of(const G3DSCREENPOINT* points, int numPoints, const int* point, float nearClipZ,
                     const float* box) {
    const unsigned n = static_cast<unsigned>(numPoints);
    const unsigned i0 = static_cast<unsigned>(point[0]), i1 = static_cast<unsigned>(point[1]),
                   i2 = static_cast<unsigned>(point[2]);
    if (Bit(i0 >= n) | Bit(i1 >= n) | Bit(i2 >= n))
      return ALL;
    const G3DSCREENPOINT& a = points[i0];
    const G3DSCREENPOINT& b = points[i1];
    const G3DSCREENPOINT& c = points[i2];
    // Through the near plane (or a depth that is not a number), or a row
    // that is not a finite number: every row.
    const float most = std::numeric_limits<float>::max();
    if ((Bit(a.z >= nearClipZ) & Bit(b.z >= nearClipZ) & Bit(c.z >= nearClipZ) & Bit(std::fabs(a.y) <= most) &
         Bit(std::fabs(b.y) <= most) & Bit(std::fabs(c.y) <= most)) == 0)
      return ALL;
    const float lo = std::min(std::min(a.y, b.y), c.y);
    const float hi = std::max(std::max(a.y, b.y), c.y);
    const int inside = Bit(a.x >= box[0]) & Bit(a.x < box[2]) & Bit(b.x >= box[0]) & Bit(b.x < box[2]) &
                       Bit(c.x >= box[0]) & Bit(c.x < box[2]) & Bit(lo >= box[1]) & Bit(hi < box[3]);
    if (inside)
      return Biased(TruncRow(lo)) << 16 | Biased(TruncRow(hi));
    return Biased(FloorRow(lo) - 1) << 16 | Biased(FloorRow(hi) + 1);
  }

#if CORV_SHAPEROWS_LANES
  // The limits Of tests a corner against, one a lane of a corner read whole
  // (x, y, z and the float after them): x from the box's left (inclusive)
  // to its right, y a finite number, z not before the near plane.
  // Also each limit in every lane, for four triangles side by side.
  struct LANES {
    __m128 low;  // box left, -largest, near plane, -infinity
    __m128 high; // box right, +infinity in the other lanes
    float top, bottom;
    __m128 left4, right4, top4, bottom4, near4;
    LANES(float nearClipZ, const float* box)
        : low(_mm_setr_ps(box[0], -std::numeric_limits<float>::max(), nearClipZ,
                          -std::numeric_limits<float>::infinity())),
          high(_mm_setr_ps(box[2], std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity())),
          top(box[1]), bottom(box[3]), left4(_mm_set1_ps(box[0])), right4(_mm_set1_ps(box[2])),
          top4(_mm_set1_ps(box[1])), bottom4(_mm_set1_ps(box[3])), near4(_mm_set1_ps(nearClipZ)) {}
  };

  // Four triangles' rows, nearest and farthest depths, lane k for triangle k.
  struct FOUR {
    __m128i rows;
    __m128 nearest, farthest;
  };

  // Of for four triangles at once, triangle k's corners the points
  // t0[0..2] for k = 0, t1[0..2] for k = 1 and so on (indices checked by
  // the caller): each corner read whole, the four triangles side by side in
  // the lanes, by the same tests and the same roundings; the depths as the
  // form above gives them.
  [[gnu::always_inline]] static FOUR Of(const LANES& l, const G3DSCREENPOINT* points, const int* t0,
                                        const int* t1, const int* t2, const int* t3) {
    __m128 ax = _mm_loadu_ps(&points[t0[0]].x), ay = _mm_loadu_ps(&points[t1[0]].x),
           az = _mm_loadu_ps(&points[t2[0]].x), aw = _mm_loadu_ps(&points[t3[0]].x);
    __m128 bx = _mm_loadu_ps(&points[t0[1]].x), by = _mm_loadu_ps(&points[t1[1]].x),
           bz = _mm_loadu_ps(&points[t2[1]].x), bw = _mm_loadu_ps(&points[t3[1]].x);
    __m128 cx = _mm_loadu_ps(&points[t0[2]].x), cy = _mm_loadu_ps(&points[t1[2]].x),
           cz = _mm_loadu_ps(&points[t2[2]].x), cw = _mm_loadu_ps(&points[t3[2]].x);
    _MM_TRANSPOSE4_PS(ax, ay, az, aw);
    _MM_TRANSPOSE4_PS(bx, by, bz, bw);
    _MM_TRANSPOSE4_PS(cx, cy, cz, cw);
    FOUR four;
    four.nearest = _mm_min_ps(cz, _mm_min_ps(bz, az));
    four.farthest = _mm_max_ps(cz, _mm_max_ps(bz, az));
    const __m128 most = _mm_set1_ps(-std::numeric_limits<float>::max());
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    auto finite = [&](__m128 y) { return _mm_and_ps(_mm_cmpge_ps(y, most), _mm_cmplt_ps(y, infinity)); };
    auto across = [&](__m128 x) { return _mm_and_ps(_mm_cmpge_ps(x, l.left4), _mm_cmplt_ps(x, l.right4)); };
    const __m128 valid =
        _mm_and_ps(_mm_and_ps(_mm_and_ps(_mm_cmpge_ps(az, l.near4), _mm_cmpge_ps(bz, l.near4)),
                              _mm_and_ps(_mm_cmpge_ps(cz, l.near4), finite(ay))),
                   _mm_and_ps(finite(by), finite(cy)));
    const __m128 lo = _mm_min_ps(_mm_min_ps(ay, by), cy);
    const __m128 hi = _mm_max_ps(_mm_max_ps(ay, by), cy);
    const __m128i inside = _mm_castps_si128(_mm_and_ps(
        _mm_and_ps(_mm_and_ps(across(ax), across(bx)), _mm_and_ps(across(cx), _mm_cmpge_ps(lo, l.top4))),
        _mm_cmplt_ps(hi, l.bottom4)));
    // TruncRow and FloorRow, then Biased, in lanes.
    const __m128 rowLow = _mm_set1_ps(ROW_LOW), rowHigh = _mm_set1_ps(ROW_HIGH);
    const __m128 heldLo = _mm_min_ps(_mm_max_ps(lo, rowLow), rowHigh);
    const __m128 heldHi = _mm_min_ps(_mm_max_ps(hi, rowLow), rowHigh);
    const __m128i truncLo = _mm_cvttps_epi32(heldLo), truncHi = _mm_cvttps_epi32(heldHi);
    const __m128i one = _mm_set1_epi32(1);
    // The floor is the truncation less one where that is above the value;
    // outside the box a row wider on each side.
    const __m128i floorLo = _mm_sub_epi32(
        _mm_add_epi32(truncLo, _mm_castps_si128(_mm_cmplt_ps(heldLo, _mm_cvtepi32_ps(truncLo)))), one);
    const __m128i floorHi = _mm_add_epi32(
        _mm_add_epi32(truncHi, _mm_castps_si128(_mm_cmplt_ps(heldHi, _mm_cvtepi32_ps(truncHi)))), one);
    auto pick = [](__m128i mask, __m128i yes, __m128i no) {
      return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    auto biased = [&](__m128i row) {
      const __m128i v = _mm_add_epi32(row, _mm_set1_epi32(BIAS));
      const __m128i atLeast = _mm_and_si128(v, _mm_cmpgt_epi32(v, _mm_setzero_si128()));
      const __m128i most16 = _mm_set1_epi32(65535);
      return pick(_mm_cmpgt_epi32(atLeast, most16), most16, atLeast);
    };
    const __m128i rows = _mm_or_si128(_mm_slli_epi32(biased(pick(inside, truncLo, floorLo)), 16),
                                      biased(pick(inside, truncHi, floorHi)));
    four.rows = pick(_mm_castps_si128(valid), rows, _mm_set1_epi32(static_cast<int>(ALL)));
    return four;
  }

  // Of for the corners a, b, c (whose indices the caller has checked), each
  // read in one load and tested in lanes; with the corners' nearest and
  // farthest depths as MinValue and MaxValue give them in the order z0, z1,
  // z2 (NaNs and zeros of either sign included), for registration.
  [[gnu::always_inline]] static uint32_t Of(const LANES& l, const G3DSCREENPOINT& a, const G3DSCREENPOINT& b,
                                            const G3DSCREENPOINT& c, float& nearest, float& farthest) {
    static_assert(sizeof(G3DSCREENPOINT) >= 4 * sizeof(float));
    const __m128 va = _mm_loadu_ps(&a.x), vb = _mm_loadu_ps(&b.x), vc = _mm_loadu_ps(&c.x);
    // MinValue(p, q) is _mm_min_ps(q, p), MaxValue(p, q) _mm_max_ps(q, p).
    const __m128 lo = _mm_min_ps(vc, _mm_min_ps(vb, va));
    const __m128 hi = _mm_max_ps(vc, _mm_max_ps(vb, va));
    nearest = _mm_cvtss_f32(_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 2, 2, 2)));
    farthest = _mm_cvtss_f32(_mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 2, 2, 2)));
    const int above = _mm_movemask_ps(
        _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(va, l.low), _mm_cmpge_ps(vb, l.low)), _mm_cmpge_ps(vc, l.low)));
    const int below = _mm_movemask_ps(
        _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(va, l.high), _mm_cmplt_ps(vb, l.high)), _mm_cmplt_ps(vc, l.high)));
    // Every y finite and every z at or past the near plane, or every row.
    if ((above & below & 2) == 0 || (above & 4) == 0)
      return ALL;
    const float top = _mm_cvtss_f32(_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 1, 1, 1)));
    const float bottom = _mm_cvtss_f32(_mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 1, 1, 1)));
    if ((above & below & 1) != 0 && top >= l.top && bottom < l.bottom)
      return Biased(TruncRow(top)) << 16 | Biased(TruncRow(bottom));
    return Biased(FloorRow(top) - 1) << 16 | Biased(FloorRow(bottom) + 1);
  }
#endif

private:
  static int Bit(bool b) {
    return b ? 1 : 0;
  }
  // A row's truncation and floor for a finite y, as integers without the C
  // library's calls; y is first held to a range whose every row Biased takes
  // to the same value as the unheld one's.
  static constexpr float ROW_LOW = -8.0f, ROW_HIGH = 70000.0f;
  static int TruncRow(float y) {
    return static_cast<int>(std::clamp(y, ROW_LOW, ROW_HIGH));
  }
  static int FloorRow(float y) {
    const float held = std::clamp(y, ROW_LOW, ROW_HIGH);
    const int row = static_cast<int>(held);
    return held < static_cast<float>(row) ? row - 1 : row;
  }
};
