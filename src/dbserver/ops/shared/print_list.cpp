/*
 * Builds printed lists: values are cut as they enter a row, rows are sorted by an order read from
 * the request, and the result is copied into a memory table. The same column list must serve all
 * steps, since values are matched to columns by position.
 */
#include "dbserver/ops/shared/print_list.h"

#include <algorithm>
#include <stdexcept>

#include "common/codepage.h"
#include "common/field_list.h"

namespace qmx {

// The column must be below the number of columns; no check is made. Sorting later compares the cut
// value, not the full one.
void PrintRow::Set(size_t column, std::string_view value) {
  const int32_t width = columns_[column].width;
  values_[column] = width == kLongText ? value : Cp949Prefix(value, static_cast<size_t>(width));
}

PrintOrder ReadPrintOrder(std::span<const PrintColumn> columns, std::string_view sort_field,
                          bool descending) {
  if (sort_field.empty()) return {};
  for (size_t i = 0; i < columns.size(); ++i) {
    if (EqualsIgnoreAsciiCase(columns[i].name, sort_field))
      return {.column = i, .descending = descending};
  }
  throw std::invalid_argument("the printed list has no column \"" + std::string(sort_field) + "\"");
}

void SortPrintRows(std::vector<PrintRow>& rows, const PrintOrder& order) {
  if (!order.column) return;
  const size_t column = *order.column;
  const bool descending = order.descending;
  std::stable_sort(rows.begin(), rows.end(),
                   [column, descending](const PrintRow& a, const PrintRow& b) {
                     // Descending swaps the operands instead of reversing the result, so equal
                     // rows keep their built order. Bytes are compared, so "10" sorts before "9".
                     return descending ? b[column] < a[column] : a[column] < b[column];
                   });
}

void FillPrintTable(MemoryTable& table, std::span<const PrintColumn> columns,
                    const std::vector<PrintRow>& rows) {
  // Old fields and rows go first, so a table can be filled again.
  table.Clear();
  for (const PrintColumn& column : columns) {
    table.AddField(std::string(column.name),
                   column.width == kLongText ? FieldType::kMemo : FieldType::kText, column.width);
  }
  for (const PrintRow& values : rows) {
    const size_t row = table.AppendRow();
    for (size_t field = 0; field < columns.size(); ++field) {
      if (!values[field].empty()) table.SetText(row, field, values[field]);
    }
  }
}

}  // namespace qmx
