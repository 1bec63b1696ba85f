// How result columns become memory-table fields: the one table from MySQL
// column types to the type codes of the memory-table stream.
#pragma once

#include <optional>
#include <string_view>

#include "common/memory_table.h"
#include "sql/mysql_session.h"

namespace qmx {

// The character set number of binary strings and blobs.
inline constexpr unsigned kBinaryCharset = 63;
// The declared type that makes a column a boolean field.
inline constexpr std::string_view kYesNoColumnType = "enum('Y','N')";

// The field that carries `column` in a memory table, with the column's name;
// nothing for a column that memory tables leave out: one named "RECID" (any
// case) and one whose type has no code (raw bytes, BIT, DECIMAL, YEAR,
// geometry, NULL).
std::optional<MemoryField> MemoryFieldForColumn(const SqlColumn& column);

}  // namespace qmx
