// The rasterizer's saturating float-to-integer truncation at the edges of the
// int32 range, NaN and infinities, in float and in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "raster/fixedpoint.h"

namespace {

// Each test runs a table of inputs and expected results through fxp::Trunc, pairing values just
// inside the int32 range with values just outside, where a plain C++ cast is undefined.
constexpr float FNAN = std::numeric_limits<float>::quiet_NaN();
constexpr float FINF = std::numeric_limits<float>::infinity();
constexpr double DNAN = std::numeric_limits<double>::quiet_NaN();
constexpr double DINF = std::numeric_limits<double>::infinity();

} // namespace

TEST(FixedPoint, TruncOfAFloatSaturatesAndTakesNaNAsZero) {
  struct Case {
    float in;
    int32_t out;
  };
  // Truncation goes toward zero: -8355840.5f is exact in float and must give -8355840, where
  // rounding down would give -8355841.
  for (const Case& c :
       {Case{0.0f, 0}, Case{-0.0f, 0}, Case{1.9f, 1}, Case{-1.9f, -1}, Case{65535.99f, 65535},
        Case{-8355840.5f, -8355840}, Case{2147483520.0f, 2147483520}, // the largest float below 2^31
        Case{2147483648.0f, INT32_MAX},                               // 2^31
        Case{-2147483648.0f, INT32_MIN},                              // -2^31 itself
        Case{-2147483904.0f, INT32_MIN},                              // the next float below
        Case{3e38f, INT32_MAX}, Case{-3e38f, INT32_MIN}, Case{FINF, INT32_MAX}, Case{-FINF, INT32_MIN},
        Case{FNAN, 0}, Case{-FNAN, 0}}) {
    // A failed comparison prints the results but not the input, so the trace adds it.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fxp::Trunc(c.in), c.out);
  }
}

TEST(FixedPoint, TruncOfADoubleSaturatesAndTakesNaNAsZero) {
  struct Case {
    double in;
    int32_t out;
  };
  // Doubles still have fraction bits at 2^31: -2147483648.75 truncates to INT32_MIN without
  // saturating, while -2147483649.0 is already out of range. The nextafter case is the last double
  // before that limit.
  for (const Case& c :
       {Case{0.0, 0}, Case{-0.0, 0}, Case{1.9999, 1}, Case{-1.9999, -1}, Case{2147483647.0, INT32_MAX},
        Case{2147483647.75, INT32_MAX}, Case{2147483648.0, INT32_MAX}, Case{1e300, INT32_MAX},
        Case{-2147483648.0, INT32_MIN}, Case{-2147483648.75, INT32_MIN}, Case{-2147483649.0, INT32_MIN},
        Case{-1e300, INT32_MIN}, Case{DINF, INT32_MAX}, Case{-DINF, INT32_MIN}, Case{DNAN, 0}, Case{-DNAN, 0},
        Case{std::nextafter(-2147483649.0, 0.0), INT32_MIN}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fxp::Trunc(c.in), c.out);
  }
}
