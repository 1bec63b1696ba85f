/*
 * Checks the conversion between double and the 10-byte extended format in both directions. Fixed
 * byte strings pin down the layout, hand-built encodings pin down the rounding, and seeded random
 * values cover a wider range, with the processor as reference where long double has the same
 * format. Writing must be exact, because 64 mantissa bits can hold the 53 of a double; reading has
 * to round. Numbers are compared as bit patterns, while NaN is checked by its properties.
 */
#include "common/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace qmx {
namespace {

constexpr int kBias = 16383;
// The format stores the leading 1 of the mantissa in bit 63, where double leaves it implied. A
// mantissa of this bit alone stands for 1.0 times the power of two.
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// Stores the mantissa low byte first, then the exponent with the sign in its bit 15. For -1.0 the
// top is 0x3FFF | 0x8000 = 0xBFFF, stored as FF BF. The exponent is the biased one and must fit in
// 15 bits, or it would run into the sign.
ExtendedBytes Make(bool negative, int exponent, std::uint64_t mantissa) {
  ExtendedBytes bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  const int top = exponent | (negative ? 0x8000 : 0);
  bytes[8] = static_cast<std::uint8_t>(top);
  bytes[9] = static_cast<std::uint8_t>(top >> 8);
  return bytes;
}

// Expects 20 hex digits, two for each byte, in stored order.
ExtendedBytes FromHex(const std::string& hex) {
  ExtendedBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  }
  return bytes;
}

// Comparing with == would take -0.0 for 0.0 and so miss a lost sign.
std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

TEST(ExtendedFloat, KnownEncodingsBothWays) {
  struct Case {
    double value;
    const char* hex;  // little-endian, as stored
  };
  // For example 1234 is 0x4D2, 11 bits long: shifted up to bit 63 it gives the mantissa 0x9A40
  // followed by zeros, and the exponent is 16383 + 10 = 0x4009. The smallest subnormal double,
  // 2^-1074, becomes a normal number here with exponent 16383 - 1074 = 0x3BCD.
  const Case cases[] = {
      {0.0, "00000000000000000000"},
      {-0.0, "00000000000000000080"},
      {1.0, "0000000000000080ff3f"},
      {-2.0, "000000000000008000c0"},
      {0.5, "0000000000000080fe3f"},
      {1234.0, "000000000000409a0940"},
      {0.1, "00d0ccccccccccccfb3f"},
      {3.141592653589793, "00c06821a2da0fc90040"},
      {std::numeric_limits<double>::max(), "00f8fffffffffffffe43"},
      {std::numeric_limits<double>::min(), "0000000000000080013c"},
      {std::numeric_limits<double>::denorm_min(), "0000000000000080cd3b"},
      {std::numeric_limits<double>::infinity(), "0000000000000080ff7f"},
      {-std::numeric_limits<double>::infinity(), "0000000000000080ffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(DoubleToExtended(c.value), FromHex(c.hex));
    EXPECT_EQ(Bits(ExtendedToDouble(FromHex(c.hex))), Bits(c.value));
  }
}

TEST(ExtendedFloat, ReadingRoundsToNearestEven) {
  const double min_normal = std::numeric_limits<double>::min();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    ExtendedBytes bytes;
    double expected;
  };
  // A normal result drops the low 11 mantissa bits: 0x800 is the last bit kept and 0x400 exactly
  // half of it. Subnormal results keep fewer bits, so the tie moves up: 1.25 * 2^-1073 is 2.5
  // times the smallest subnormal and goes to the even 2.
  const Case cases[] = {
      // 1 + 2^-53 lies halfway between 1 and the next double: even wins.
      {"tie down", Make(false, kBias, kIntegerBit | 0x400), 1.0},
      {"tie up", Make(false, kBias, kIntegerBit | 0xC00), 1.0 + 0x1p-51},
      {"above tie", Make(false, kBias, kIntegerBit | 0x401), 1.0 + 0x1p-52},
      {"below tie", Make(true, kBias, kIntegerBit | 0x3FF), -1.0},
      {"carry into next binade", Make(false, kBias, ~std::uint64_t{0}), 2.0},
      {"rounds up to infinity", Make(false, kBias + 1023, ~std::uint64_t{0}), inf},
      {"exponent beyond double", Make(true, kBias + 1024, kIntegerBit), -inf},
      {"largest extended", Make(false, 0x7FFE, ~std::uint64_t{0}), inf},
      {"subnormal tie to even zero", Make(false, kBias - 1075, kIntegerBit), 0.0},
      {"just above half of smallest", Make(false, kBias - 1075, kIntegerBit | 1), tiny},
      {"three quarters of smallest", Make(false, kBias - 1075, kIntegerBit | kIntegerBit >> 1),
       tiny},
      {"three eighths of smallest", Make(false, kBias - 1076, kIntegerBit | kIntegerBit >> 1), 0.0},
      {"subnormal tie 1.5 up", Make(false, kBias - 1074, kIntegerBit | kIntegerBit >> 1), 2 * tiny},
      {"subnormal tie 2.5 down", Make(false, kBias - 1073, kIntegerBit | kIntegerBit >> 2),
       2 * tiny},
      {"largest subnormal carries to normal", Make(false, kBias - 1023, ~std::uint64_t{0}),
       min_normal},
      {"far below", Make(true, kBias - 1200, kIntegerBit), -0.0},
      {"extended denormal", Make(false, 0, 1), 0.0},
      {"unnormal read as its value", Make(false, kBias, kIntegerBit >> 1), 0.5},
      {"pseudo-infinity", Make(false, 0x7FFF, 0), inf},
      {"zero mantissa with exponent", Make(true, kBias, 0), -0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bits(ExtendedToDouble(c.bytes)), Bits(c.expected));
  }
}

TEST(ExtendedFloat, NanStaysNan) {
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  const double signalling = std::numeric_limits<double>::signaling_NaN();
  for (double nan : {quiet, -quiet, signalling}) {
    const ExtendedBytes bytes = DoubleToExtended(nan);
    // These two checks together require all 15 exponent bits to be set, whatever the sign bit
    // above them is.
    EXPECT_EQ(bytes[9] & 0x7F, 0x7F);
    EXPECT_EQ(bytes[8], 0xFF);
    const double back = ExtendedToDouble(bytes);
    EXPECT_TRUE(std::isnan(back));
    EXPECT_EQ(std::signbit(back), std::signbit(nan));
  }
  // A payload only in the low mantissa bits must not turn into infinity.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Make(false, 0x7FFF, kIntegerBit | 1))));
}

TEST(ExtendedFloat, EveryDoubleRoundTripsExactly) {
  std::mt19937_64 random(20240105);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    const double value = std::bit_cast<double>(bits);
    // A NaN is not required to come back with the same bits; NanStaysNan covers what has to hold.
    if (std::isnan(value)) continue;
    ASSERT_EQ(Bits(ExtendedToDouble(DoubleToExtended(value))), bits) << std::hex << bits;
  }
}

// Where long double is the x87 format, the processor's own conversion is the
// reference for valid encodings within the double range.
TEST(ExtendedFloat, MatchesTheProcessorsConversion) {
  if constexpr (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "long double is not the x87 extended format here";
  } else {
    std::mt19937_64 random(7);
    // The lower end reaches past the smallest subnormal, 2^-1074, so that results rounding to zero
    // occur too. The upper end stays one below the largest double exponent, so rounding up cannot
    // reach infinity.
    std::uniform_int_distribution<int> exponents(kBias - 1140, kBias + 1022);
    const std::uint64_t low_patterns[] = {0x400, 0x000, 0x7FF, 0x401, 0x3FF};
    for (int i = 0; i < 200000; ++i) {
      std::uint64_t mantissa = random() | kIntegerBit;
      // Random low bits would hardly ever form an exact tie, so half of the samples get a pattern
      // at or next to one. Even values of i still reach all five patterns, as 2 and 5 share no
      // factor.
      if (i % 2 == 0) mantissa = (mantissa & ~std::uint64_t{0x7FF}) | low_patterns[i % 5];
      // Subnormal results round at higher bits; give them exact ties too.
      if (i % 3 == 0) mantissa &= ~((std::uint64_t{1} << (random() % 63)) - 1);
      const ExtendedBytes bytes = Make(random() & 1, exponents(random), mantissa | kIntegerBit);
      long double reference = 0;
      // Only the ten value bytes are copied; a long double may be larger, and the rest is padding.
      std::memcpy(&reference, bytes.data(), bytes.size());
      ASSERT_EQ(Bits(ExtendedToDouble(bytes)), Bits(static_cast<double>(reference)))
          << std::hex << mantissa << " exponent " << std::dec << (bytes[8] | bytes[9] << 8);
    }
  }
}

}  // namespace
}  // namespace qmx
