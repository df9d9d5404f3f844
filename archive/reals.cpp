/*
 * Converts between double and the Real48 and Extended byte layouts bit by bit. Decoding rebuilds
 * the significand as an integer and scales it with ldexp. Encoding takes the double apart with
 * bit_cast, moves the exponent to the other bias and, for Real48, rounds away 13 fraction bits.
 */
#include "archive/reals.h"

#include <bit>
#include <cmath>
#include <limits>

#include "archive/byte_io.h"
#include "os/errors.h"

namespace archive {

namespace {
constexpr uint64_t kDoubleFractionMask = (uint64_t{1} << 52) - 1;
constexpr int kDoubleBias = 1023;
constexpr int kReal48Bias = 129;
constexpr int kReal48FractionBits = 39;
constexpr int kExtendedBias = 16383;
}  // namespace

double DecodeReal48(const uint8_t* p) {
  // An exponent byte of 0 gives +0.0 whatever the other bytes hold.
  if (p[0] == 0) return 0.0;
  uint64_t fraction = 0;
  // Byte 5 lands on top, so bit 39 is the sign. Example: {129,0,0,0,0,0} gives 2^39 ·
  // 2^(129−129−39) = 1.0.
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | p[i];
  bool negative = (fraction >> kReal48FractionBits) & 1;
  fraction &= (uint64_t{1} << kReal48FractionBits) - 1;
  // 40 significant bits fit a double exactly.
  double value = std::ldexp(static_cast<double>((uint64_t{1} << kReal48FractionBits) | fraction),
                            p[0] - kReal48Bias - kReal48FractionBits);
  return negative ? -value : value;
}

void EncodeReal48(double value, uint8_t* p) {
  for (int i = 0; i < 6; ++i) p[i] = 0;
  if (!std::isfinite(value)) throw Exception("Real48: valor no representable");
  if (value == 0.0) return;
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bool negative = bits >> 63;
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (exponent == 0) return;  // subnormal doubles are far below the smallest Real48
  uint64_t fraction = bits & kDoubleFractionMask;
  // Drop 13 of the 52 fraction bits, rounding to nearest with halves to even.
  constexpr int kDropped = 52 - kReal48FractionBits;
  uint64_t kept = fraction >> kDropped;
  uint64_t rest = fraction & ((uint64_t{1} << kDropped) - 1);
  uint64_t half = uint64_t{1} << (kDropped - 1);
  // Ties round up only when the kept bits are odd, so a tie always lands on an even result.
  if (rest > half || (rest == half && (kept & 1))) ++kept;
  int biased = exponent - kDoubleBias + kReal48Bias;
  // Example: a value just below 2.0 has all 39 kept bits set. Adding one gives 2^39, which becomes
  // fraction 0 with the exponent raised by one, that is 2.0.
  if (kept >> kReal48FractionBits) {  // rounding carried into the integer bit
    kept = 0;
    ++biased;
  }
  // Below exponent 1 the value is smaller than the smallest Real48, and all six bytes stay zero.
  if (biased < 1) return;
  if (biased > 255) throw Exception("Real48: valor no representable");
  p[0] = static_cast<uint8_t>(biased);
  // Since kept is below 2^39, byte 5's top bit is still clear here and is free for the sign.
  for (int i = 1; i <= 5; ++i) p[i] = static_cast<uint8_t>(kept >> (8 * (i - 1)));
  if (negative) p[5] |= 0x80;
}

double DecodeExtended(const uint8_t* p) {
  uint64_t mantissa = GetUInt64(p);
  uint16_t top = GetUInt16(p + 8);
  bool negative = top >> 15;
  int exponent = top & 0x7FFF;
  double value;
  if (exponent == 0x7FFF) {
    // With all exponent bits set, the value is infinity when the mantissa without its integer bit
    // is zero, and NaN otherwise.
    value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  } else if (mantissa == 0) {
    value = 0.0;
  } else {
    // The conversion of the 64-bit integer rounds to nearest; the scaling is exact
    // except where the result leaves the double range.
    int scale = (exponent == 0 ? 1 : exponent) - kExtendedBias - 63;
    value = std::ldexp(static_cast<double>(mantissa), scale);
  }
  return negative ? -value : value;
}

void EncodeExtended(double value, uint8_t* p) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & kDoubleFractionMask;
  uint64_t mantissa;
  int biased;
  if (exponent == 0x7FF) {
    biased = 0x7FFF;
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
    // Infinity keeps only the integer bit; a NaN's fraction also gets the quiet bit.
    if (fraction) mantissa |= uint64_t{1} << 62;  // quiet NaN
  } else if (exponent == 0 && fraction == 0) {
    biased = 0;
    mantissa = 0;
  } else if (exponent == 0) {
    // Subnormal double: normalise the fraction into the explicit integer bit.
    int shift = std::countl_zero(fraction);
    mantissa = fraction << shift;
    // The value is fraction · 2^(1−1023−52). Shifting the fraction by shift moves the exponent
    // down by shift. Example: fraction 1 gives shift 63 and exponent 15309, which is 2^−1074.
    biased = 1 - kDoubleBias - 52 + 63 - shift + kExtendedBias;
  } else {
    // The implicit 1 becomes the explicit top bit; 1.0 gives mantissa 2^63 and exponent 16383.
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
    biased = exponent - kDoubleBias + kExtendedBias;
  }
  PutUInt64(p, mantissa);
  PutUInt16(p + 8, static_cast<uint16_t>(sign | biased));
}

}  // namespace archive
