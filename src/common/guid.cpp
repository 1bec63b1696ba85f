#include "common/guid.h"

#include <array>
#include <cstdint>
#include <random>

namespace qmx {
namespace {

// One generator per thread, each seeded with 256 bits from the system's
// entropy source, so threads neither share state nor repeat each other.
std::mt19937_64& Generator() {
  thread_local std::mt19937_64 generator = [] {
    std::random_device entropy;
    std::array<uint32_t, 8> seed;
    for (uint32_t& word : seed) word = entropy();
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
  }();
  return generator;
}

}  // namespace

std::string NewGuidText() {
  std::array<uint8_t, 16> bytes;
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint64_t word = Generator()();
    for (size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  text += '}';
  return text;
}

}  // namespace qmx
