/*
 * Scrambles text into hexadecimal and back by XOR-ing each byte with the high half of a running
 * 16-bit value. Both directions feed the scrambled byte, not the plain one, into Stir, so they
 * pass through the same running values when key and constants agree. The overloads without
 * constants load the settings on each call and then do the same work. KeyFromOfficeCode derives a
 * starting key from an office code.
 */
#include "common/scrambler.h"

#include "common/server_settings.h"
#include "common/settings_store.h"

namespace qmx {
namespace {

// With multiplier 52845 and addend 22719, stored 0x53 and running 0x1234 give 4743 * 52845 +
// 22719, whose low 16 bits are 0xDE3A; the next byte is then XOR-ed with 0xDE.
uint16_t Stir(uint8_t stored, uint16_t running, ScrambleConstants constants) {
  // Only the low 16 bits count, so unsigned wrap-around in 32 bits is harmless.
  uint32_t sum = static_cast<uint32_t>(stored) + running;
  return static_cast<uint16_t>(sum * constants.multiplier + constants.addend);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The low 16 bits of a whole-number office code (two's complement for
// negative ones); nullopt for any other code.
std::optional<uint16_t> OfficeCodeKey(std::string_view office_code) {
  // "65537" gives 1 and "-1" gives 65535, so codes that differ by a multiple of 65536 share a key.
  std::optional<int64_t> number = ParseIntegerText(office_code);
  if (!number) return std::nullopt;
  return static_cast<uint16_t>(static_cast<uint64_t>(*number) & 0xFFFF);
}

ScrambleConstants SettingsConstants() {
  ServerSettings settings = LoadServerSettings();
  return {settings.scramble_multiplier, settings.scramble_addend};
}

}  // namespace

std::string ScrambleText(std::string_view plain, uint16_t key, ScrambleConstants constants) {
  if (plain.size() > kMaxPasswordBytes) throw ScrambleError("a password has at most 255 bytes");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string scrambled;
  scrambled.reserve(plain.size() * 2);
  uint16_t running = key;
  for (char c : plain) {
    // With key 0x1234, 'A' (0x41) becomes 0x41 ^ 0x12 = 0x53 and is written as "53".
    uint8_t stored = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ (running >> 8));
    scrambled += kHex[stored >> 4];
    scrambled += kHex[stored & 0x0F];
    running = Stir(stored, running, constants);
  }
  return scrambled;
}

std::string UnscrambleText(std::string_view scrambled, uint16_t key, ScrambleConstants constants) {
  // Must come before the loop, which reads digits in pairs and relies on `i + 1` being within the
  // text.
  if (scrambled.size() % 2 != 0) throw ScrambleError("scrambled text has an odd length");
  if (scrambled.size() / 2 > kMaxPasswordBytes) {
    throw ScrambleError("scrambled text is longer than a password may be");
  }
  std::string plain;
  plain.reserve(scrambled.size() / 2);
  uint16_t running = key;
  for (size_t i = 0; i < scrambled.size(); i += 2) {
    int high = HexDigit(scrambled[i]);
    int low = HexDigit(scrambled[i + 1]);
    if (high < 0 || low < 0) throw ScrambleError("scrambled text is not hexadecimal");
    uint8_t stored = static_cast<uint8_t>(high << 4 | low);
    plain += static_cast<char>(stored ^ (running >> 8));
    running = Stir(stored, running, constants);
  }
  return plain;
}

std::string ScrambleText(std::string_view plain, uint16_t key) {
  return ScrambleText(plain, key, SettingsConstants());
}

std::string UnscrambleText(std::string_view scrambled, uint16_t key) {
  return UnscrambleText(scrambled, key, SettingsConstants());
}

uint16_t KeyFromOfficeCode(std::string_view office_code, uint16_t default_key) {
  return OfficeCodeKey(office_code).value_or(default_key);
}

uint16_t KeyFromOfficeCode(std::string_view office_code) {
  // The settings are read only when the code is not a whole number, so a numeric code works
  // without a default key.
  if (std::optional<uint16_t> key = OfficeCodeKey(office_code)) return *key;
  std::optional<uint16_t> default_key = LoadServerSettings().scramble_default_key;
  if (!default_key) throw ScrambleError("the setting ScrambleDefaultKey is not set");
  return *default_key;
}

}  // namespace qmx
