// The archive's two floating formats, decoded and encoded bit by bit so that the result
// never depends on the compiler's long double:
//  Real48   6 bytes: exponent byte (bias 129, 0 = zero), 39-bit fraction LSB first, sign in
//           the top bit of byte 5; value = (1 + fraction / 2^39) * 2^(exponent - 129).
//  Extended 10 bytes: the x87 80-bit format (64-bit mantissa with explicit integer bit,
//           15-bit exponent with bias 16383, sign in the top bit of the last byte).
#pragma once
#include <cstdint>

namespace archive {

double DecodeReal48(const uint8_t* p);
// Rounds to the nearest Real48 (halves to even). Values below the smallest Real48 become 0;
// infinities, NaN and values above the largest Real48 throw Exception.
void EncodeReal48(double value, uint8_t* p);

// Values beyond the double range become infinity or zero.
double DecodeExtended(const uint8_t* p);
// Exact: every double has an Extended form.
void EncodeExtended(double value, uint8_t* p);

}  // namespace archive
