// The name=value arguments of the administration tool: each name must be one
// of the columns the command may set (letter case ignored; the column's own
// spelling is kept), each value is UTF-8 on the command line and becomes code
// page 949 as stored, and a Y/N column takes only "Y" or "N".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/sql_text.h"

namespace qmx {

// The column is the matched entry of the command's own list, never the
// command line's spelling, as it becomes part of the statement.
struct AdminValue {
  SqlFixed column;
  std::string value;  // code page 949
};
using AdminValues = std::vector<AdminValue>;

// AdminError (usage) for an unknown name, a name given twice, a text that is
// not UTF-8 or has no code page 949 form, or a Y/N value that is neither.
AdminValues ParseAdminValues(std::span<const std::string> assignments,
                             std::span<const SqlFixed> columns);

std::optional<std::string> FindValue(const AdminValues& values, std::string_view column);

// The values of `columns` among `values`, in the order of `values`.
AdminValues PickValues(const AdminValues& values, std::span<const SqlFixed> columns);

}  // namespace qmx
