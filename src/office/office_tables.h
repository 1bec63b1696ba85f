// The tables of an office database: every column with its type, default, key
// and index, in creation order, and the statements that create them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sql/sql_text.h"

namespace qmx {

struct SchemaColumn {
  SqlFixed name;
  SqlFixed type;           // the SQL type with its attributes
  SqlFixed default_value;  // an SQL literal; empty: no default clause
  bool primary_key = false;
  bool indexed = false;  // its own ascending index, named after the column
};

struct SchemaTable {
  SqlFixed name;  // lower case, without a suffix
  std::span<const SchemaColumn> columns;
};

// The 27 office tables in creation order.
std::span<const SchemaTable> OfficeTables();

// CREATE TABLE for `table` named with `suffix` appended (a central table set
// carries "_" + office code), then one CREATE INDEX per indexed column.
std::vector<SqlText> CreateTableStatements(const SchemaTable& table, std::string_view suffix);

// The statements of every office table, in creation order.
std::vector<SqlText> SchemaStatements(std::string_view suffix);

// The characters that the text column `column` of office table `table`
// holds ("VARCHAR(40)": 40); nothing for another column or type.
std::optional<size_t> DeclaredTextLength(std::string_view table, std::string_view column);

}  // namespace qmx
