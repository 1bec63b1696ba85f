/*
 * Parses name=value arguments against the columns a command may set, and offers lookup and
 * selection on the result. Each name is resolved to the command's own column entry first; the
 * duplicate check, the Y/N rule and the conversion to code page 949 then work with that entry. The
 * first bad argument ends the parse with an exception, so a caller never gets a partial list.
 */
#include "admin/admin_values.h"

#include <algorithm>

#include "admin/admin_error.h"
#include "common/codepage.h"
#include "common/field_list.h"

namespace qmx {
namespace {

// Spelled as in the column lists, because Contains compares the entries themselves and does not
// ignore case.
constexpr SqlFixed kYesNoColumns[] = {"LocalDB", "db_view", "db_edit", "db_del"};

bool Contains(std::span<const SqlFixed> names, SqlFixed name) {
  return std::ranges::find(names, name) != names.end();
}

std::string ListOf(std::span<const SqlFixed> names) {
  std::string list;
  for (SqlFixed name : names) list += (list.empty() ? "" : ", ") + std::string(name.view());
  return list;
}

// Either letter case is taken, but the capital is stored: "y" becomes "Y". An empty value is
// refused like any other text.
std::string YesNoValue(std::string_view column, std::string_view value) {
  if (EqualsIgnoreAsciiCase(value, "Y")) return "Y";
  if (EqualsIgnoreAsciiCase(value, "N")) return "N";
  throw AdminError(AdminFailure::kUsage,
                   std::string(column) + " takes Y or N, not \"" + std::string(value) + "\"");
}

}  // namespace

AdminValues ParseAdminValues(std::span<const std::string> assignments,
                             std::span<const SqlFixed> columns) {
  AdminValues values;
  for (const std::string& assignment : assignments) {
    // The first "=" separates, so "firm_name=A=B" sets firm_name to "A=B". Without one, the whole
    // argument becomes the name, for use in the error message.
    const size_t equals = assignment.find('=');
    const std::string_view name = std::string_view(assignment).substr(0, equals);
    const std::string_view text =
        equals == std::string::npos ? "" : std::string_view(assignment).substr(equals + 1);
    const auto known = std::ranges::find_if(
        columns, [&](SqlFixed column) { return EqualsIgnoreAsciiCase(column.view(), name); });
    if (equals == std::string::npos || known == columns.end()) {
      throw AdminError(AdminFailure::kUsage, "unknown field \"" + std::string(name) +
                                                 "\"; this command takes " + ListOf(columns));
    }
    const std::string_view column = known->view();
    // Looked up by the resolved spelling, so "Mobile=1 mobile=2" is caught as a duplicate although
    // the typed names differ.
    if (FindValue(values, column)) {
      throw AdminError(AdminFailure::kUsage, std::string(column) + " is given twice");
    }
    if (Contains(kYesNoColumns, *known)) {
      values.push_back({*known, YesNoValue(column, text)});
      continue;
    }
    try {
      // An empty text is kept as an entry: "phone=" differs from not naming phone at all.
      values.push_back({*known, Utf8ToCp949(text)});
    } catch (const CodePageError&) {
      throw AdminError(AdminFailure::kUsage, "the value of " + std::string(column) +
                                                 " is not UTF-8 text that the Korean code "
                                                 "page can hold");
    }
  }
  return values;
}

// nullopt means the column was not given, while an empty string means it was given without text.
// ParseAdminValues allows a column once, so the first match is the sole one in its results.
std::optional<std::string> FindValue(const AdminValues& values, std::string_view column) {
  for (const AdminValue& value : values)
    if (value.column.view() == column) return value.value;
  return std::nullopt;
}

AdminValues PickValues(const AdminValues& values, std::span<const SqlFixed> columns) {
  AdminValues picked;
  for (const AdminValue& value : values)
    if (Contains(columns, value.column)) picked.push_back(value);
  return picked;
}

}  // namespace qmx
