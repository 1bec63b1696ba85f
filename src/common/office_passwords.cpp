/*
 * Derives a scrambler key from an office code and runs passwords through the scrambler in either
 * direction. Both directions take key and constants from the same settings, so a password comes
 * back only under the settings and office code it was stored with.
 */
#include "common/office_passwords.h"

#include "common/scrambler.h"
#include "common/settings_store.h"

namespace qmx {
namespace {

ScrambleConstants Constants(const ServerSettings& settings) {
  return {settings.scramble_multiplier, settings.scramble_addend};
}

}  // namespace

uint16_t OfficeKey(const ServerSettings& settings, std::string_view office_code) {
  if (settings.scramble_default_key)
    return KeyFromOfficeCode(office_code, *settings.scramble_default_key);
  // Without a default key only a numeric code may go on; the 0 below merely fills the parameter.
  if (!ParseIntegerText(office_code)) {
    throw ScrambleError("the office code \"" + std::string(office_code) +
                        "\" is not a number and the setting ScrambleDefaultKey is not set");
  }
  return KeyFromOfficeCode(office_code, 0);
}

std::string ScrambleOfficePassword(const ServerSettings& settings, std::string_view office_code,
                                   std::string_view plain) {
  return ScrambleText(plain, OfficeKey(settings, office_code), Constants(settings));
}

std::string UnscrambleOfficePassword(const ServerSettings& settings, std::string_view office_code,
                                     std::string_view scrambled) {
  return UnscrambleText(scrambled, OfficeKey(settings, office_code), Constants(settings));
}

}  // namespace qmx
