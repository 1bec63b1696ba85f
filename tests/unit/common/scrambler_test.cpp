/*
 * Checks the text scrambler against fixed vectors, round trips, length limits and the derivation
 * of keys. Scrambling turns each byte into two upper-case hex digits under a 16-bit key and a pair
 * of constants; un-scrambling needs the same key and constants. The constants are passed in
 * explicitly here, so no settings file plays a part.
 */
#include "common/scrambler.h"

#include <gtest/gtest.h>

namespace qmx {
namespace {

constexpr ScrambleConstants kInstalled{52845, 22719};

// Expected texts computed independently of this code.
TEST(Scrambler, KnownVectorsBothWays) {
  struct Case {
    std::string plain;
    uint16_t key;
    ScrambleConstants constants;
    std::string scrambled;
  };
  const Case cases[] = {
      {"secret", 1234, kInstalled, "77336B719123"},
      {"Pass1234!", 4464, kInstalled, "412ED4BCCF00944F28"},
      {"abc", 4660, kInstalled, "73C967"},
      {"QMX-001", 7777, kInstalled, "4F44477B2EC72F"},
      {"\xBB\xE7"
       "A",
       1,
       {12345, 678},
       "BB8BFB"},
      {"AB", 0, {1, 0}, "4142"},
      {"", 999, kInstalled, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrambleText(c.plain, c.key, c.constants), c.scrambled) << c.plain;
    EXPECT_EQ(UnscrambleText(c.scrambled, c.key, c.constants), c.plain) << c.scrambled;
  }
  // Lower-case hex digits are accepted on the way back, although scrambling writes capitals.
  EXPECT_EQ(UnscrambleText("412ed4bccf00944f28", 4464, kInstalled), "Pass1234!");
}

TEST(Scrambler, EveryByteValueRoundTripsUnderSeveralKeys) {
  std::string plain;
  // Gives the values 0 to 254, a text of 255 bytes. That is the greatest length accepted, and it
  // becomes 510 hex digits.
  for (int byte = 0; byte < 255; ++byte) plain += static_cast<char>(byte);
  for (uint16_t key : {0, 1, 0x8000, 0xFFFF}) {
    std::string scrambled = ScrambleText(plain, key, kInstalled);
    EXPECT_EQ(scrambled.size(), 510u);
    EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(UnscrambleText(scrambled, key, kInstalled), plain) << key;
  }
}

TEST(Scrambler, RefusesOverlongAndMalformedTexts) {
  EXPECT_NO_THROW(ScrambleText(std::string(255, 'x'), 1, kInstalled));
  EXPECT_THROW(ScrambleText(std::string(256, 'x'), 1, kInstalled), ScrambleError);
  // 512 digits stand for 256 bytes, one over the limit that applies to plain text.
  EXPECT_THROW(UnscrambleText(std::string(512, '0'), 1, kInstalled), ScrambleError);
  for (const char* bad : {"A", "ABC", "ZZ", "4G", "41 2", "0x41"}) {
    EXPECT_THROW(UnscrambleText(bad, 1, kInstalled), ScrambleError) << bad;
  }
}

TEST(Scrambler, KeyFromOfficeCodeKeepsLowSixteenBits) {
  // 70000 - 65536 = 4464, and -1 wraps to 65535. Text that is not wholly an integer, or is too
  // large to parse, gives the fallback 42.
  const std::pair<std::string, uint16_t> cases[] = {
      {"1234", 1234}, {"70000", 4464}, {"65536", 0}, {"-1", 65535}, {"0", 0},
      {"abc", 42},    {"", 42},        {" 12", 42},  {"12.5", 42},  {"99999999999999999999", 42},
  };
  for (const auto& [code, key] : cases) EXPECT_EQ(KeyFromOfficeCode(code, 42), key) << code;
}

}  // namespace
}  // namespace qmx
