// Extended precision in software against the x87's own long double: the
// same bits for sums, differences, products and quotients, including ties
// and cancellations, and the same conversions. (On a processor whose long
// double is another format there is nothing to compare with.)
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/extendedfloat.h"

#if LDBL_MANT_DIG == 64

namespace {

struct BITS {
  bool negative;
  int32_t exponent;
  uint64_t significand;
  // The exponent of a zero carries no meaning, so it is ignored. The sign still counts, and +0 and
  // -0 differ here.
  bool operator==(const BITS& o) const {
    return negative == o.negative && significand == o.significand &&
           (significand == 0 || exponent == o.exponent);
  }
};

// The test library prints a failed comparison through this operator.
std::ostream& operator<<(std::ostream& out, const BITS& b) {
  return out << (b.negative ? "-" : "+") << std::hex << b.significand << std::dec << " * 2^" << b.exponent;
}

BITS Of(long double x) {
  // An x87 long double has eight bytes of significand, then two bytes with the sign and a 15-bit
  // exponent biased by 16383. The rest of its storage is padding and is left out. For 3.0 the top
  // word is 0x4000, which gives exponent 1, and the significand is 0xC000000000000000.
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x, sizeof x);
  uint64_t significand = 0;
  uint16_t top = 0;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  return {(top & 0x8000) != 0, static_cast<int32_t>(top & 0x7FFF) - 16383, significand};
}

BITS Of(const EXTENDEDFLOAT& x) {
  return {x.Negative(), x.Exponent(), x.Significand()};
}

// Values of every kind this system feeds through extended precision: floats
// over a wide range of magnitudes, doubles with all 53 bits, small integers,
// and doubles near 2^64 so that sums land on ties of the 64-bit significand.
std::vector<double> Inputs() {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(19);
  std::vector<double> v = {0.0, -0.0, 1.0, -1.0, 0.5, 3.0, 1e-30, -7.25e20, 1.0 / 3.0};
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 120; ++i)
    v.push_back(std::ldexp(static_cast<double>(unit(random)), exponent(random)));
  // Shifting by 11 leaves 53 random bits, which a double holds exactly.
  for (int i = 0; i < 60; ++i)
    v.push_back(std::ldexp(static_cast<double>(random() >> 11), exponent(random) - 53));
  for (int i = 0; i < 30; ++i)
    v.push_back(static_cast<double>(static_cast<int>(random() % 2001) - 1000));
  for (int i = 0; i < 30; ++i) // odd multiples of 2^11 next to 2^64, and halves
    v.push_back(std::ldexp(static_cast<double>((random() >> 11) | 1), 11) * ((i & 1) ? 1.0 : -1.0));
  // Small partners for the large values above. Between 2^63 and 2^64 neighbouring extended numbers
  // are 1 apart, so adding 1.5 or -0.5 lands exactly halfway between two of them.
  for (int i = 0; i < 20; ++i)
    v.push_back(std::ldexp(1.0, static_cast<int>(random() % 20)) * ((i & 1) ? 1.5 : -0.5));
  return v;
}

} // namespace

TEST(ExtendedFloat, ArithmeticRoundsAsTheX87Does) {
  const std::vector<double> v = Inputs();
  int compared = 0;
  for (double a : v)
    for (double b : v) {
      // Widening a double is exact, so both sides start from the same number.
      const long double x = a, y = b;
      const EXTENDEDFLOAT p = a, q = b;
      ASSERT_EQ(Of(p + q), Of(x + y)) << a << " + " << b;
      ASSERT_EQ(Of(p - q), Of(x - y)) << a << " - " << b;
      ASSERT_EQ(Of(p * q), Of(x * y)) << a << " * " << b;
      // Division by zero is left to the test of infinities and NaNs below.
      if (b != 0.0) {
        ASSERT_EQ(Of(p / q), Of(x / y)) << a << " / " << b;
        // Results that are not exact any more, combined again.
        ASSERT_EQ(Of(p / q * p - q), Of(x / y * x - y)) << a << ", " << b;
      }
      // Several rounded steps in a row: a difference in an early one would show in the end result.
      // The division by 3 also goes through the conversion from int.
      ASSERT_EQ(Of((p + q) * (p - q) + p / 3), Of((x + y) * (x - y) + x / 3)) << a << ", " << b;
      ASSERT_EQ(p < q, x < y);
      ASSERT_EQ(p == q, x == y);
      ++compared;
    }
  // Guards against an input list that has shrunk. The 269 values give 72361 pairs.
  EXPECT_GT(compared, 10000);
}

TEST(ExtendedFloat, MatrixProductTermsGiveTheSameFloats) {
  // The grouping of the matrix product: a0*b0 + (a1*b1 + (a2*b2 + a3*b3)).
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-500.0f, 500.0f);
  for (int i = 0; i < 200000; ++i) {
    float f[8];
    // In every fifth round all eight values are made small.
    for (float& x : f)
      x = value(random) * ((i % 5 == 0) ? 1e-4f : 1.0f);
    using X = long double;
    using E = EXTENDEDFLOAT;
    // The product of two floats has at most 48 significant bits and is exact in extended
    // precision. Rounding comes only from the sums and the final conversion, so the grouping can
    // change the result and must be the same on both sides.
    const float expected =
        static_cast<float>(X(f[0]) * X(f[1]) + (X(f[2]) * X(f[3]) + (X(f[4]) * X(f[5]) + X(f[6]) * X(f[7]))));
    const float actual =
        static_cast<float>(E(f[0]) * E(f[1]) + (E(f[2]) * E(f[3]) + (E(f[4]) * E(f[5]) + E(f[6]) * E(f[7]))));
    // Comparing bytes also tells +0 from -0, which == would not.
    ASSERT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0) << i << ": " << expected << " " << actual;
  }
}

TEST(ExtendedFloat, ConversionsMatchTheBuiltInOnes) {
  for (double a : Inputs())
    for (double b : {3.0, -7.0, 1e-3, 65536.0}) {
      // The quotients are mostly inexact, so the conversions to float and double have real
      // rounding to do.
      const long double x = static_cast<long double>(a) / b;
      const EXTENDEDFLOAT p = EXTENDEDFLOAT(a) / EXTENDEDFLOAT(b);
      const float xf = static_cast<float>(x), pf = static_cast<float>(p);
      const double xd = static_cast<double>(x), pd = static_cast<double>(p);
      EXPECT_EQ(std::memcmp(&xf, &pf, sizeof xf), 0) << a << " / " << b;
      EXPECT_EQ(std::memcmp(&xd, &pd, sizeof xd), 0) << a << " / " << b;
      // A conversion to int is undefined when the value does not fit, so larger ones are left out.
      if (std::fabs(x) < 2e9L) {
        EXPECT_EQ(static_cast<int>(p), static_cast<int>(x)) << a << " / " << b;
      }
    }
  // The smallest int is written as a difference because 2147483648 is no int literal. Its
  // magnitude does not fit an int either, which makes it the hard case for the conversion.
  for (int i : {0, 1, -1, 7, -123456, 2147483647, -2147483647 - 1})
    EXPECT_EQ(Of(EXTENDEDFLOAT(i)), Of(static_cast<long double>(i))) << i;
  // The reciprocal table's entries.
  for (int i = 1; i < 70000; ++i) {
    const float expected = static_cast<float>(1.0L / static_cast<long double>(i));
    const float actual = static_cast<float>(EXTENDEDFLOAT(1) / EXTENDEDFLOAT(i));
    ASSERT_EQ(std::memcmp(&expected, &actual, sizeof actual), 0) << i;
  }
}

TEST(ExtendedFloat, InfinitiesNansAndSignedZerosBehaveAsTheBuiltInOnes) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // These go through the conversion from double, which has to keep infinity, NaN and the sign of
  // zero.
  const EXTENDEDFLOAT zero = 0.0, negativeZero = -0.0, one = 1.0, infinity = inf, notANumber = nan;
  EXPECT_TRUE(std::isinf(static_cast<double>(one / zero)));
  EXPECT_TRUE(std::signbit(static_cast<double>(-one / zero)));
  EXPECT_TRUE(std::isnan(static_cast<double>(zero / zero)));
  EXPECT_TRUE(std::isnan(static_cast<double>(infinity - infinity)));
  EXPECT_TRUE(std::isnan(static_cast<double>(infinity * zero)));
  EXPECT_EQ(static_cast<double>(one / infinity), 0.0);
  // Equal numbers subtract to +0, while the sum of two negative zeros stays -0.
  EXPECT_FALSE(std::signbit(static_cast<double>(one - one)));
  EXPECT_TRUE(std::signbit(static_cast<double>(negativeZero + negativeZero)));
  EXPECT_TRUE(std::signbit(static_cast<float>(negativeZero * one)));
  EXPECT_TRUE(zero == negativeZero);
  EXPECT_FALSE(notANumber == notANumber);
  EXPECT_TRUE(notANumber != notANumber);
  // NaN is unordered, so all four comparisons are false. Hence <= cannot be computed as the
  // opposite of >.
  EXPECT_FALSE(notANumber < one || notANumber > one || notANumber <= one || notANumber >= one);
  EXPECT_TRUE(-infinity < one && one < infinity);
  // Below zero the larger magnitude is the smaller number.
  EXPECT_TRUE(EXTENDEDFLOAT(-2) < EXTENDEDFLOAT(-1) && EXTENDEDFLOAT(-1) < negativeZero);
}

#endif
