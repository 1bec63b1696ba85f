/*
 * Looks up values by column name in a collected result and copies them into a reply as text, where
 * NULL, an unknown column and a row past the end all come out as an empty string.
 */
#include "sql/result_columns.h"

namespace qmx {

std::string ColumnText(const SqlResult& result, size_t row, std::string_view column) {
  const std::optional<size_t> index = result.ColumnIndex(column);
  if (!index || row >= result.rows.size()) return {};
  const std::optional<std::string>& value = result.rows[row][*index];
  return value ? *value : std::string();
}

void WriteColumns(FieldList& reply, const SqlResult& result, size_t row,
                  std::span<const std::string_view> columns,
                  std::span<const std::string_view> names) {
  // The shorter span sets the count, so surplus columns or names are ignored.
  for (size_t i = 0; i < columns.size() && i < names.size(); ++i)
    reply.Set(names[i], ColumnText(result, row, columns[i]));
}

void WriteColumns(FieldList& reply, const SqlResult& result, size_t row,
                  std::span<const SqlFixed> columns) {
  for (SqlFixed column : columns) reply.Set(column.view(), ColumnText(result, row, column.view()));
}

}  // namespace qmx
