#include "admin/admin_values.h"

#include <algorithm>
#include <array>

#include "admin/admin_error.h"
#include "common/codepage.h"
#include "common/field_list.h"

namespace qmx {
namespace {

constexpr std::array<std::string_view, 4> kYesNoColumns = {"LocalDB", "db_view", "db_edit",
                                                           "db_del"};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::any_of(names, [&](std::string_view known) { return known == name; });
}

std::string ListOf(std::span<const std::string_view> names) {
  std::string list;
  for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

std::string YesNoValue(std::string_view column, std::string_view value) {
  if (EqualsIgnoreAsciiCase(value, "Y")) return "Y";
  if (EqualsIgnoreAsciiCase(value, "N")) return "N";
  throw AdminError(AdminFailure::kUsage,
                   std::string(column) + " takes Y or N, not \"" + std::string(value) + "\"");
}

}  // namespace

AdminValues ParseAdminValues(std::span<const std::string> assignments,
                             std::span<const std::string_view> columns) {
  AdminValues values;
  for (const std::string& assignment : assignments) {
    const size_t equals = assignment.find('=');
    const std::string_view name = std::string_view(assignment).substr(0, equals);
    const std::string_view text =
        equals == std::string::npos ? "" : std::string_view(assignment).substr(equals + 1);
    const auto known = std::ranges::find_if(
        columns, [&](std::string_view column) { return EqualsIgnoreAsciiCase(column, name); });
    if (equals == std::string::npos || known == columns.end()) {
      throw AdminError(AdminFailure::kUsage, "unknown field \"" + std::string(name) +
                                                 "\"; this command takes " + ListOf(columns));
    }
    if (FindValue(values, *known)) {
      throw AdminError(AdminFailure::kUsage, std::string(*known) + " is given twice");
    }
    if (Contains(kYesNoColumns, *known)) {
      values.push_back({*known, YesNoValue(*known, text)});
      continue;
    }
    try {
      values.push_back({*known, Utf8ToCp949(text)});
    } catch (const CodePageError&) {
      throw AdminError(AdminFailure::kUsage, "the value of " + std::string(*known) +
                                                 " is not UTF-8 text that the Korean code "
                                                 "page can hold");
    }
  }
  return values;
}

std::optional<std::string> FindValue(const AdminValues& values, std::string_view column) {
  for (const AdminValue& value : values)
    if (value.column == column) return value.value;
  return std::nullopt;
}

AdminValues PickValues(const AdminValues& values, std::span<const std::string_view> columns) {
  AdminValues picked;
  for (const AdminValue& value : values)
    if (Contains(columns, value.column)) picked.push_back(value);
  return picked;
}

}  // namespace qmx
