// The x87 80-bit extended floating-point format that component streams use
// for floating-point values: 64-bit mantissa with an explicit integer bit,
// 15-bit exponent with bias 16383 and a sign bit, stored little-endian in 10
// bytes. Done with integer arithmetic so that it does not depend on what
// `long double` is on the machine.
#pragma once

#include <array>
#include <cstdint>

namespace qmx {

using ExtendedBytes = std::array<std::uint8_t, 10>;

// Exact: every double has an extended form. NaN payloads are kept, and the
// NaN is quiet.
ExtendedBytes DoubleToExtended(double value);

// Rounds to nearest, ties to even, when the value has more precision than a
// double; values beyond the double range become infinity, values below half
// the smallest subnormal become zero (both keeping the sign). Encodings the
// x87 treats as invalid are read as their plain value: an unnormal (integer
// bit clear with a non-zero exponent) as mantissa times two to its exponent,
// a pseudo-infinity as infinity.
double ExtendedToDouble(const ExtendedBytes& bytes);

}  // namespace qmx
