// Small fixed-point helpers of the rasterizer: wrapping 32-bit arithmetic (the
// stepping values wrap like the registers they were designed for) and the
// truncating float-to-integer conversion, saturated so that no value is ever
// out of range.
#pragma once

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>

namespace fxp {

inline int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t Shl16(int32_t a) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << 16);
}

// Truncation towards zero; NaN becomes 0 and values beyond the int32 range the
// nearest representable one.
// The usual value takes one range test (false for NaN too); the rare ones
// are sorted out after it. Called for every corner value of every triangle.
inline int32_t Trunc(float f) {
  if (f > -2147483648.0f && f < 2147483648.0f) [[likely]]
    return static_cast<int32_t>(f);
  if (!(f == f))
    return 0;
  return f > 0.0f ? INT32_MAX : INT32_MIN;
}
inline int32_t Trunc(double f) {
  // Values from -2147483649 (exclusive) to 2147483648 (exclusive) truncate
  // into range: the ends give INT32_MIN and INT32_MAX themselves.
  if (f > -2147483649.0 && f < 2147483648.0) [[likely]]
    return static_cast<int32_t>(f);
  if (!(f == f))
    return 0;
  return f > 0.0 ? INT32_MAX : INT32_MIN;
}

// Truncation of a value known to lie inside the int32 range (a per-line step
// of an edge inside the drawing limits): one instruction, no checks.
inline int32_t TruncInRange(float f) {
  return _mm_cvttss_si32(_mm_set_ss(f));
}

// Rounding to nearest (ties to even), saturated like Trunc.
inline int32_t Round(float f) {
  if (!(f == f))
    return 0;
  if (f >= 2147483648.0f)
    return INT32_MAX;
  if (f <= -2147483648.0f)
    return INT32_MIN;
  return static_cast<int32_t>(std::nearbyintf(f));
}

// The quotient truncated towards zero, in 64 bits so that no difference of two
// 32-bit values overflows, then brought back to 32 bits.
inline int32_t Div(int64_t n, int32_t d) {
  if (d == 0)
    return 0;
  // A 32-bit division whenever the dividend fits: much the cheaper one.
  if (n == static_cast<int32_t>(n))
    return static_cast<int32_t>(n) / d;
  return static_cast<int32_t>(n / d);
}

} // namespace fxp
