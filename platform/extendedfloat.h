// EXTENDEDFLOAT: extended precision as the x87 keeps it (a 64-bit
// significand, rounding to nearest even after every operation), in software,
// for processors whose long double is another format: the web build's
// WebAssembly has 113 bits there. The matrix product, the reciprocal table
// and the polygon clipper round through extended precision, and every frame
// depends on that rounding; EXTENDED names the type they use, long double
// where it is the x87 format and this class elsewhere.
#pragma once

#include <cfloat>
#include <cstdint>

class EXTENDEDFLOAT {
public:
  EXTENDEDFLOAT() = default; // +0
  EXTENDEDFLOAT(int value);  // implicit, like the built-in conversions
  EXTENDEDFLOAT(float value);
  EXTENDEDFLOAT(double value);

  explicit operator float() const;
  explicit operator double() const;
  // Truncates toward zero; the value must fit (as with the built-in type).
  explicit operator int() const;

  EXTENDEDFLOAT operator-() const;
  friend EXTENDEDFLOAT operator+(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  friend EXTENDEDFLOAT operator-(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  friend EXTENDEDFLOAT operator*(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  friend EXTENDEDFLOAT operator/(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  EXTENDEDFLOAT& operator+=(const EXTENDEDFLOAT& b) { return *this = *this + b; }
  EXTENDEDFLOAT& operator-=(const EXTENDEDFLOAT& b) { return *this = *this - b; }
  EXTENDEDFLOAT& operator*=(const EXTENDEDFLOAT& b) { return *this = *this * b; }
  EXTENDEDFLOAT& operator/=(const EXTENDEDFLOAT& b) { return *this = *this / b; }

  // As the built-in comparisons: false whenever a side is not a number.
  friend bool operator==(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  friend bool operator!=(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) { return !(a == b); }
  friend bool operator<(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  friend bool operator>(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) { return b < a; }
  friend bool operator<=(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) { return a < b || a == b; }
  friend bool operator>=(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b) { return b < a || a == b; }

  bool IsNan() const { return kind == KIND::NOT_A_NUMBER; }
  // The parts of a finite value: sign, the exponent of the top bit and the
  // 64-bit significand with that bit set; 0 for zero (for tests).
  bool Negative() const { return negative; }
  int32_t Exponent() const { return exponent; }
  uint64_t Significand() const { return kind == KIND::FINITE ? significand : 0; }

private:
  enum class KIND : uint8_t { ZERO, FINITE, INFINITE, NOT_A_NUMBER };

  // The value of sign, a 128-bit significand whose highest set bit is topBit
  // (bits beyond it counted as sticky) and the exponent of that bit, rounded
  // to 64 bits.
  static EXTENDEDFLOAT Rounded(bool negative, int32_t exponent, unsigned __int128 value, int topBit,
                               bool sticky);
  static EXTENDEDFLOAT Special(KIND kind, bool negative);
  // -1, 0 or 1 as |a| is below, equal to or above |b|; neither a NaN.
  static int CompareMagnitude(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  // The same for the values.
  static int Compare(const EXTENDEDFLOAT& a, const EXTENDEDFLOAT& b);
  // The significand rounded to nearest even at keep bits (1 to 63), and
  // the exponent of its top bit.
  uint64_t RoundedTo(int keep, int32_t& exponentOut) const;

  KIND kind = KIND::ZERO;
  bool negative = false;
  int32_t exponent = 0;     // of the significand's top bit
  uint64_t significand = 0; // top bit set when FINITE
};

#if LDBL_MANT_DIG == 64
using EXTENDED = long double;
#else
using EXTENDED = EXTENDEDFLOAT;
#endif
