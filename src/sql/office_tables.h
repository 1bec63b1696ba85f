// The tables of an office database: every column with its type, default, key
// and index, in creation order, and the statements that create them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

struct SchemaColumn {
  std::string_view name;
  std::string_view type;           // the SQL type with its attributes
  std::string_view default_value;  // an SQL literal; empty: no default clause
  bool primary_key = false;
  bool indexed = false;  // its own ascending index, named after the column
};

struct SchemaTable {
  std::string_view name;  // lower case, without a suffix
  std::span<const SchemaColumn> columns;
};

// The 27 office tables in creation order.
std::span<const SchemaTable> OfficeTables();

// CREATE TABLE for `table` named with `suffix` appended (a central table set
// carries "_" + office code), then one CREATE INDEX per indexed column.
std::vector<std::string> CreateTableStatements(const SchemaTable& table, std::string_view suffix);

// The statements of every office table, in creation order.
std::vector<std::string> SchemaStatements(std::string_view suffix);

}  // namespace qmx
