// The printed lists (the case list, the document register): memory tables of
// texts with fixed widths, built row by row and kept sorted by the one column
// that the client names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_table.h"

namespace qmx {

// A column of a list: a text of at most `width` characters, or a multi-line
// text without limit (kLongText).
struct PrintColumn {
  std::string_view name;
  int32_t width;
};

inline constexpr int32_t kLongText = 0;

// One row of a list; each value is cut to its column's width at whole
// characters, as the memory table holds no more.
class PrintRow {
 public:
  explicit PrintRow(std::span<const PrintColumn> columns)
      : columns_(columns), values_(columns.size()) {}

  void Set(size_t column, std::string_view value);
  const std::string& operator[](size_t column) const { return values_[column]; }

 private:
  std::span<const PrintColumn> columns_;
  std::vector<std::string> values_;
};

// The order a client asks for: a column of the list, or none for the order
// in which the rows were built.
struct PrintOrder {
  std::optional<size_t> column;
  bool descending = false;
};

// `sort_field` (a column name, ASCII case ignored; empty for none) as an order
// of the list of `columns`. Throws std::invalid_argument for a name that is
// no column of the list; callers read the order before their first
// statement, so such a request is refused without touching the database.
PrintOrder ReadPrintOrder(std::span<const PrintColumn> columns, std::string_view sort_field,
                          bool descending);

// Sorts by the order's column as texts (bytes); rows that compare equal keep
// the order in which they were built.
void SortPrintRows(std::vector<PrintRow>& rows, const PrintOrder& order);

// Makes `table` the list: the columns (texts of their width, long texts as
// memos), then the rows; an empty value stays null.
void FillPrintTable(MemoryTable& table, std::span<const PrintColumn> columns,
                    const std::vector<PrintRow>& rows);

}  // namespace qmx
