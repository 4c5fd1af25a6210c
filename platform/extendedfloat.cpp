// Extended-precision arithmetic in software: every result is the exact one
// rounded to a 64-bit significand, ties to even, as the x87 rounds.
#include "platform/extendedfloat.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

using U128 = unsigned __int128;

// A finite value is significand * 2^(exponent - 63) with the significand's top bit set, and the
// comparisons and the arithmetic rely on that normal form. The constructors establish it without
// rounding. Each arithmetic operator settles NaN, infinity and zero first, then works on 128-bit
// integers; sums and products are cut to 64 bits by Rounded, while division rounds from its own
// remainder. The conversions to float and double round once more, to the narrower significand.
int TopBit(U128 v) {
  const uint64_t high = static_cast<uint64_t>(v >> 64);
  // The builtin is undefined for 0, so v must not be 0 and the high half is tested before use.
  if (high != 0)
    return 127 - __builtin_clzll(high);
  return 63 - __builtin_clzll(static_cast<uint64_t>(v));
}

} // namespace

EXTENDEDFLOAT EXTENDEDFLOAT::Special(KIND k, bool negativeSign) {
  EXTENDEDFLOAT r;
  r.kind = k;
  r.negative = negativeSign;
  return r;
}

EXTENDEDFLOAT::EXTENDEDFLOAT(int value) {
  if (value == 0)
    return;
  kind = KIND::FINITE;
  negative = value < 0;
  // Negating in 64 bits keeps the most negative int valid. For -6, m is 6 with top bit 2, so the
  // exponent is 2 and the significand 0xC000000000000000.
  const uint64_t m =
      negative ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  exponent = 63 - __builtin_clzll(m);
  significand = m << (63 - exponent);
}

EXTENDEDFLOAT::EXTENDEDFLOAT(float value) : EXTENDEDFLOAT(static_cast<double>(value)) {}

EXTENDEDFLOAT::EXTENDEDFLOAT(double value) {
  if (std::isnan(value)) {
    kind = KIND::NOT_A_NUMBER;
    return;
  }
  // Taken before the zero test, so that -0.0 keeps its sign.
  negative = std::signbit(value);
  if (value == 0.0)
    return;
  if (std::isinf(value)) {
    kind = KIND::INFINITE;
    return;
  }
  int e = 0;
  const double m = std::frexp(std::fabs(value), &e); // [0.5, 1): exact in 64 bits
  kind = KIND::FINITE;
  significand = static_cast<uint64_t>(std::ldexp(m, 64));
  // frexp puts the top bit just below the binary point, hence the 1 less: 1.0 comes back as 0.5
  // with e = 1 and is stored with exponent 0. Subnormal doubles are normalized the same way.
  exponent = e - 1;
}

uint64_t EXTENDEDFLOAT::RoundedTo(int keep, int32_t& exponentOut) const {
  exponentOut = exponent;
  // keep must stay below 64, since the half below is a shift by drop - 1.
  const int drop = 64 - keep;
  uint64_t m = significand >> drop;
  const uint64_t rest = significand & ((uint64_t{1} << drop) - 1);
  const uint64_t half = uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (m & 1) != 0)) {
    ++m;
    // Rounding up all ones carries into a new bit: at 24 bits 0xFFFFFF becomes 0x1000000, stored
    // as 0x800000 with the exponent one higher.
    if ((m >> keep) != 0) {
      m >>= 1;
      ++exponentOut;
    }
  }
  return m;
}

EXTENDEDFLOAT::operator float() const {
  switch (kind) {
  case KIND::NOT_A_NUMBER:
    return std::numeric_limits<float>::quiet_NaN();
  case KIND::INFINITE:
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  case KIND::ZERO:
    return negative ? -0.0f : 0.0f;
  case KIND::FINITE:
    break;
  }
  // Below the normal floats, through double (rounded twice, like nothing
  // this system computes).
  if (exponent < -126)
    return static_cast<float>(static_cast<double>(*this));
  int32_t e = 0;
  const uint64_t m = RoundedTo(24, e);
  // The range test uses the rounded exponent, because a value just below 2^128 can round up to it
  // and must become infinity. m has its top bit at 23, hence e - 23.
  float r = e > 127 ? std::numeric_limits<float>::infinity() : std::ldexp(static_cast<float>(m), e - 23);
  return negative ? -r : r;
}

EXTENDEDFLOAT::operator double() const {
  switch (kind) {
  case KIND::NOT_A_NUMBER:
    return std::numeric_limits<double>::quiet_NaN();
  case KIND::INFINITE:
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  case KIND::ZERO:
    return negative ? -0.0 : 0.0;
  case KIND::FINITE:
    break;
  }
  double r = 0.0;
  if (exponent < -1022) {
    r = std::ldexp(static_cast<double>(significand), exponent - 63);
  } else {
    int32_t e = 0;
    const uint64_t m = RoundedTo(53, e);
    r = e > 1023 ? std::numeric_limits<double>::infinity() : std::ldexp(static_cast<double>(m), e - 52);
  }
  return negative ? -r : r;
}

EXTENDEDFLOAT::operator int() const {
  // Magnitudes below 1 give 0, and so do infinity and NaN.
  if (kind != KIND::FINITE || exponent < 0)
    return 0;
  // Shifting out the fraction truncates: -2.75 has exponent 1 and leaves 2, then -2. From exponent
  // 63 on the value is capped, as it would no longer fit int64_t.
  const int64_t m = exponent > 62 ? INT64_MAX : static_cast<int64_t>(significand >> (63 - exponent));
  return static_cast<int>(negative ? -m : m);
}

EXTENDEDFLOAT EXTENDEDFLOAT::operator-() const {
  EXTENDEDFLOAT r = *this;
  r.negative = !negative;
  return r;
}

EXTENDEDFLOAT EXTENDEDFLOAT::Rounded(bool negativeSign, int32_t exponentOfTop, U128 value, int topBit,
                                     bool sticky) {
  EXTENDEDFLOAT r;
  r.kind = KIND::FINITE;
  r.negative = negativeSign;
  r.exponent = exponentOfTop;
  // At most 64 bits fit exactly. sticky is not looked at here, so a caller may set it only with a
  // higher topBit.
  if (topBit <= 63) {
    r.significand = static_cast<uint64_t>(value) << (63 - topBit);
    return r;
  }
  const int drop = topBit - 63;
  uint64_t m = static_cast<uint64_t>(value >> drop);
  const U128 rest = value & ((U128{1} << drop) - 1);
  const U128 half = U128{1} << (drop - 1);
  // sticky: something below the value's last bit, so a rest of exactly
  // half is more than half.
  if (rest > half || (rest == half && (sticky || (m & 1) != 0))) {
    ++m;
    // All ones plus 1 wraps to 0; the true result is 2^64, which is 2^63 with the next exponent.
    if (m == 0) {
      m = uint64_t{1} << 63;
      ++r.exponent;
    }
  }
  r.significand = m;
  return r;
}

int EXTENDEDFLOAT::CompareMagnitude(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  // NaN would rank with infinity, which is why the callers sort it out beforehand.
  auto rank = [](KIND k) { return k == KIND::ZERO ? 0 : k == KIND::FINITE ? 1 : 2; };
  if (rank(a.kind) != rank(b.kind))
    return rank(a.kind) < rank(b.kind) ? -1 : 1;
  if (a.kind != KIND::FINITE)
    return 0;
  // The exponent alone may decide because both significands have their top bit set.
  if (a.exponent != b.exponent)
    return a.exponent < b.exponent ? -1 : 1;
  if (a.significand != b.significand)
    return a.significand < b.significand ? -1 : 1;
  return 0;
}

int EXTENDEDFLOAT::Compare(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  // Zero has sign 0 whatever its negative flag says, so -0 equals +0.
  auto sign = [](const EXTENDEDFLOAT& x) { return x.kind == KIND::ZERO ? 0 : x.negative ? -1 : 1; };
  if (sign(a) != sign(b))
    return sign(a) < sign(b) ? -1 : 1;
  const int magnitude = CompareMagnitude(a, b);
  // Among negatives the larger magnitude is the smaller value: -3 against -2 turns 1 into -1.
  return a.negative ? -magnitude : magnitude;
}

EXTENDEDFLOAT operator+(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  using KIND = EXTENDEDFLOAT::KIND;
  if (a.IsNan() || b.IsNan())
    return EXTENDEDFLOAT::Special(KIND::NOT_A_NUMBER, false);
  if (a.kind == KIND::INFINITE) {
    if (b.kind == KIND::INFINITE && a.negative != b.negative)
      return EXTENDEDFLOAT::Special(KIND::NOT_A_NUMBER, false);
    return a;
  }
  if (b.kind == KIND::INFINITE)
    return b;
  if (a.kind == KIND::ZERO)
    return b.kind == KIND::ZERO ? EXTENDEDFLOAT::Special(KIND::ZERO, a.negative && b.negative) : b;
  if (b.kind == KIND::ZERO)
    return a;
  const EXTENDEDFLOAT* big = &a;
  const EXTENDEDFLOAT* small = &b;
  if (EXTENDEDFLOAT::CompareMagnitude(a, b) < 0)
    std::swap(big, small);
  // Both significands with their top bit at bit 125, the smaller shifted to
  // the larger's exponent; what falls off it only counts as sticky.
  const int32_t shift = big->exponent - small->exponent;
  const U128 x = U128{big->significand} << 62;
  U128 y = U128{small->significand} << 62;
  bool sticky = false;
  // y has no bit above 125, so all of it falls off; shifting by 128 or more would also be
  // undefined.
  if (shift >= 126) {
    sticky = true;
    y = 0;
  } else if (shift > 0) {
    // The lost bits must be tested before the shift discards them.
    sticky = (y & ((U128{1} << shift) - 1)) != 0;
    y >>= shift;
  }
  U128 sum = 0;
  if (big->negative == small->negative) {
    sum = x + y;
  } else {
    // With a sticky part the difference lies strictly between sum and sum + 1.
    sum = x - y - (sticky ? 1 : 0);
    // Exact cancellation has to leave here, as TopBit cannot take 0.
    if (sum == 0 && !sticky)
      return EXTENDEDFLOAT(); // x - x is +0 when rounding to nearest
  }
  // Bit 125 carries the larger operand's exponent. 1 + 1 has its top at 126 and gets exponent 1;
  // 1.5 - 1 has it at 124 and gets -1.
  const int top = TopBit(sum);
  return EXTENDEDFLOAT::Rounded(big->negative, big->exponent + (top - 125), sum, top, sticky);
}

EXTENDEDFLOAT operator-(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  return a + (-b);
}

EXTENDEDFLOAT operator*(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  using KIND = EXTENDEDFLOAT::KIND;
  if (a.IsNan() || b.IsNan())
    return EXTENDEDFLOAT::Special(KIND::NOT_A_NUMBER, false);
  const bool negativeSign = a.negative != b.negative;
  if (a.kind == KIND::INFINITE || b.kind == KIND::INFINITE) {
    if (a.kind == KIND::ZERO || b.kind == KIND::ZERO)
      return EXTENDEDFLOAT::Special(KIND::NOT_A_NUMBER, false);
    return EXTENDEDFLOAT::Special(KIND::INFINITE, negativeSign);
  }
  if (a.kind == KIND::ZERO || b.kind == KIND::ZERO)
    return EXTENDEDFLOAT::Special(KIND::ZERO, negativeSign);
  const U128 product = U128{a.significand} * b.significand; // top bit 126 or 127
  const int top = TopBit(product);
  // The product is exact, so nothing is sticky. 1.5 * 1.5 reaches bit 127, which raises the
  // exponent from 0 to 1 for 2.25.
  return EXTENDEDFLOAT::Rounded(negativeSign, a.exponent + b.exponent + (top - 126), product, top, false);
}

EXTENDEDFLOAT operator/(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  using KIND = EXTENDEDFLOAT::KIND;
  if (a.IsNan() || b.IsNan())
    return EXTENDEDFLOAT::Special(KIND::NOT_A_NUMBER, false);
  const bool negativeSign = a.negative != b.negative;
  if (a.kind == KIND::INFINITE)
    return b.kind == KIND::INFINITE ? EXTENDEDFLOAT::Special(KIND::NOT_A_NUMBER, false)
                                    : EXTENDEDFLOAT::Special(KIND::INFINITE, negativeSign);
  if (b.kind == KIND::INFINITE)
    return EXTENDEDFLOAT::Special(KIND::ZERO, negativeSign);
  if (b.kind == KIND::ZERO)
    return a.kind == KIND::ZERO ? EXTENDEDFLOAT::Special(KIND::NOT_A_NUMBER, false)
                                : EXTENDEDFLOAT::Special(KIND::INFINITE, negativeSign);
  if (a.kind == KIND::ZERO)
    return EXTENDEDFLOAT::Special(KIND::ZERO, negativeSign);
  // A quotient of exactly 64 bits, then the remainder decides the rounding.
  U128 numerator = 0;
  int32_t e = a.exponent - b.exponent;
  // Choosing the shift by this comparison puts the quotient between 2^63 and 2^64. For 1 / 3 the
  // dividend's significand is smaller, so the shift is 64 and e goes from -1 to -2.
  if (a.significand >= b.significand) {
    numerator = U128{a.significand} << 63;
  } else {
    numerator = U128{a.significand} << 64;
    --e;
  }
  uint64_t m = static_cast<uint64_t>(numerator / b.significand);
  const U128 twice = (numerator % b.significand) * 2;
  // Twice the remainder against the divisor shows whether the lost part is above, at or below one
  // half. In 1 / 3 it is two thirds, so the last digit of 0xAAAAAAAAAAAAAAAA becomes B.
  if (twice > b.significand || (twice == b.significand && (m & 1) != 0)) {
    ++m;
    if (m == 0) {
      m = uint64_t{1} << 63;
      ++e;
    }
  }
  EXTENDEDFLOAT r;
  r.kind = KIND::FINITE;
  r.negative = negativeSign;
  r.exponent = e;
  r.significand = m;
  return r;
}

bool operator==(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  // Compare has no answer for NaN, so both sides are tested first.
  return !a.IsNan() && !b.IsNan() && EXTENDEDFLOAT::Compare(a, b) == 0;
}

bool operator<(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) {
  return !a.IsNan() && !b.IsNan() && EXTENDEDFLOAT::Compare(a, b) < 0;
}
