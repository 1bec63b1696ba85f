// The machine-wide settings: an INI file standing in for the registry key
// "\Software\Tarvo". The subkeys "\QMB" and "\Common" are the sections [QMB]
// and [Common]; the server's own settings live in [Server]. Values are raw
// code page 949 bytes. The file holds database passwords, so it is created
// with mode 0600, and no value is ever put into an error message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"

namespace qmx {

inline constexpr std::string_view kQmbSubkey = "\\QMB";
inline constexpr std::string_view kCommonSubkey = "\\Common";
inline constexpr std::string_view kServerSection = "Server";

// The store cannot be reached at all (access refused, or its path is not a
// file), or a write was given a name or value the file cannot hold.
struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// $TARVO_REGISTRY, else /etc/tarvo/registry.ini.
std::filesystem::path SettingsFilePath();

// Every value of one section (section names ignore ASCII case). A missing file
// or section gives the empty list.
FieldList ReadSettingsSection(std::string_view section);

// The named value under "\Software\Tarvo" + `subkey`; empty when the file, the
// section or the value is absent.
std::string ReadSetting(std::string_view name, std::string_view subkey);

// Stores the value, creating the section, the file and its folder (one level)
// when needed, and keeping every other line. The file is replaced atomically.
// A store that cannot be opened for another reason than refused access is
// left alone without an error. Names and values may not hold line breaks.
void WriteSetting(std::string_view name, std::string_view text, std::string_view subkey);

// Integer text: an optional "-" and decimal digits, nothing else; nullopt for
// any other text and for numbers outside the 64-bit range.
std::optional<int64_t> ParseIntegerText(std::string_view text);

// `text` read as integer text and accepted when within [low, high]; otherwise
// `fallback`.
int64_t IntegerSetting(std::string_view text, int64_t fallback, int64_t low, int64_t high);
// A TCP port: integer text within 1..65535, otherwise `fallback`.
int PortSetting(std::string_view text, int fallback);

// Boolean text: a decimal number (0 false, any other true) or "True"/"False"
// in any letter case; any other text reads as false.
bool ParseBooleanText(std::string_view text);
inline std::string BooleanText(bool flag) {
  return flag ? "-1" : "0";
}

// The pieces of `text` between `separator`s, empty pieces left out: list
// settings ("mariadbd,mysqld") and parameter texts.
std::vector<std::string> SplitList(std::string_view text, char separator);

}  // namespace qmx
