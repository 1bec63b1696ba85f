/*
 * Builds parameters that own a copy of their bytes, finds result columns by name and copies
 * fetched rows into a SqlResult. Text and Bytes store alike; only the kind tells them apart.
 */
#include "sql/sql_values.h"

#include "common/field_list.h"

namespace qmx {

SqlParam SqlParam::Text(std::string_view bytes) {
  SqlParam param(Kind::kText);
  param.text_ = bytes;
  return param;
}

SqlParam SqlParam::Bytes(std::string_view bytes) {
  SqlParam param(Kind::kBytes);
  param.text_ = bytes;
  return param;
}

SqlParam SqlParam::Integer(int64_t value) {
  SqlParam param(Kind::kInteger);
  param.integer_ = value;
  return param;
}

SqlParam SqlParam::Double(double value) {
  SqlParam param(Kind::kDouble);
  param.double_ = value;
  return param;
}

std::optional<size_t> SqlResult::ColumnIndex(std::string_view name) const {
  // When two columns share a name, as in a join, the first one wins.
  for (size_t i = 0; i < columns.size(); ++i) {
    if (EqualsIgnoreAsciiCase(columns[i].name, name)) return i;
  }
  return std::nullopt;
}

void SqlResultCollector::Columns(const std::vector<SqlColumn>& columns) {
  result_.columns = columns;
}

void SqlResultCollector::Row(SqlRow row) {
  std::vector<std::optional<std::string>>& copy = result_.rows.emplace_back();
  copy.reserve(row.size());
  for (const std::optional<std::string_view>& value : row) {
    // The views end with this call, so the bytes are copied; NULL stays distinct from an empty
    // string.
    copy.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
  }
}

}  // namespace qmx
