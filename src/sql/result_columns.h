// Reading the columns of a collected result by name, for the operations
// and tools that answer with single values rather than memory tables.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

// The text of `column` in row `row`; empty for NULL or an unknown column.
std::string ColumnText(const SqlResult& result, size_t row, std::string_view column);

// Copies `columns` of row `row` into the reply under `names` (same length).
void WriteColumns(FieldList& reply, const SqlResult& result, size_t row,
                  std::span<const std::string_view> columns,
                  std::span<const std::string_view> names);
// The same for columns that statements also name, each under its own name.
void WriteColumns(FieldList& reply, const SqlResult& result, size_t row,
                  std::span<const SqlFixed> columns);

}  // namespace qmx
