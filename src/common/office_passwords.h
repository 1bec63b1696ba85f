// An office's stored passwords (its users' and its administrator's): the
// scrambler's text form keyed by the office code, with the constants and the
// default key of the given settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/server_settings.h"

namespace qmx {

// ScrambleError when the code is not a number and ScrambleDefaultKey is unset.
uint16_t OfficeKey(const ServerSettings& settings, std::string_view office_code);

std::string ScrambleOfficePassword(const ServerSettings& settings, std::string_view office_code,
                                   std::string_view plain);
std::string UnscrambleOfficePassword(const ServerSettings& settings, std::string_view office_code,
                                     std::string_view scrambled);

}  // namespace qmx
