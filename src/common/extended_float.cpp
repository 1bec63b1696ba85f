#include "common/extended_float.h"

#include <bit>

namespace qmx {
namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint16_t kExtendedMaxExponent = 0x7FFF;
constexpr int kDoubleMaxBiased = 0x7FF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kDoubleSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleInfinity = std::uint64_t{kDoubleMaxBiased} << 52;
// The extended mantissa holds 11 more bits than the 53 of a double.
constexpr int kExtraMantissaBits = 11;

ExtendedBytes Pack(bool negative, std::uint16_t exponent, std::uint64_t mantissa) {
  ExtendedBytes bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  const std::uint16_t top = static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0));
  bytes[8] = static_cast<std::uint8_t>(top);
  bytes[9] = static_cast<std::uint8_t>(top >> 8);
  return bytes;
}

// Rounds `mantissa` (leading bit at bit 63) shifted right by `shift` to the
// nearest integer, ties to even. `shift` is between 1 and 64.
std::uint64_t ShiftRounded(std::uint64_t mantissa, int shift) {
  const std::uint64_t kept = shift == 64 ? 0 : mantissa >> shift;
  const std::uint64_t rest = shift == 64 ? mantissa : mantissa & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) return kept + 1;
  return kept;
}

}  // namespace

ExtendedBytes DoubleToExtended(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits & kDoubleSignBit) != 0;
  const int biased = static_cast<int>((bits >> 52) & kDoubleMaxBiased);
  const std::uint64_t fraction = bits & kDoubleFractionMask;

  if (biased == kDoubleMaxBiased) {
    if (fraction == 0) return Pack(negative, kExtendedMaxExponent, kIntegerBit);
    constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
    return Pack(negative, kExtendedMaxExponent,
                kIntegerBit | kQuietBit | (fraction << kExtraMantissaBits));
  }
  if (biased == 0) {
    if (fraction == 0) return Pack(negative, 0, 0);
    // Subnormal: normalise, since the extended exponent reaches far lower.
    const int shift = std::countl_zero(fraction);
    const int exponent = 1 - kDoubleBias - 52 + 63 - shift + kExtendedBias;
    return Pack(negative, static_cast<std::uint16_t>(exponent), fraction << shift);
  }
  const int exponent = biased - kDoubleBias + kExtendedBias;
  return Pack(negative, static_cast<std::uint16_t>(exponent),
              kIntegerBit | (fraction << kExtraMantissaBits));
}

double ExtendedToDouble(const ExtendedBytes& bytes) {
  std::uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
  const std::uint16_t top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
  const std::uint64_t sign = (top & 0x8000) != 0 ? kDoubleSignBit : 0;
  const int exponent = top & kExtendedMaxExponent;

  if (exponent == kExtendedMaxExponent) {
    const std::uint64_t payload = (mantissa & ~kIntegerBit) >> kExtraMantissaBits;
    if ((mantissa & ~kIntegerBit) == 0) return std::bit_cast<double>(sign | kDoubleInfinity);
    // Keep the top of the payload and force a quiet NaN, so that no payload
    // bits end up reading as infinity.
    constexpr std::uint64_t kDoubleQuietBit = std::uint64_t{1} << 51;
    return std::bit_cast<double>(sign | kDoubleInfinity | kDoubleQuietBit | payload);
  }
  if (mantissa == 0) return std::bit_cast<double>(sign);

  // The value is mantissa * 2^(exponent - bias - 63); an exponent field of 0
  // stands for the smallest exponent, as with denormals.
  const int effective_exponent = exponent == 0 ? 1 : exponent;
  const int leading_zeros = std::countl_zero(mantissa);
  mantissa <<= leading_zeros;
  const int double_biased = effective_exponent - kExtendedBias - leading_zeros + kDoubleBias;
  if (double_biased >= kDoubleMaxBiased) return std::bit_cast<double>(sign | kDoubleInfinity);

  // A normal double keeps the top 53 bits; a subnormal one fewer, down to the
  // bit worth 2^-1074. Adding the rounded mantissa to the exponent field lets
  // a carry move into the next binade or up to infinity by itself.
  std::uint64_t result = 0;
  if (double_biased >= 1) {
    result = (std::uint64_t(double_biased - 1) << 52) + ShiftRounded(mantissa, kExtraMantissaBits);
  } else {
    const int shift = kExtraMantissaBits + 1 - double_biased;
    result = shift > 64 ? 0 : ShiftRounded(mantissa, shift);
  }
  return std::bit_cast<double>(sign | result);
}

}  // namespace qmx
