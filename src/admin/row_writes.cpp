/*
 * Turns the tool's column and value pairs into one set of bound text parameters, which either an
 * insert or an update keyed on one column then writes to the given table.
 */
#include "admin/row_writes.h"

#include "sql/column_values.h"

namespace qmx {
namespace {

ColumnValues Columns(const AdminValues& values) {
  ColumnValues row;
  for (const AdminValue& value : values) row.Add(value.column, SqlParam::Text(value.value));
  return row;
}

}  // namespace

void InsertRow(MySqlSession& session, SqlFixed table, const AdminValues& values) {
  Columns(values).Insert(session, table);
}

void UpdateRows(MySqlSession& session, SqlFixed table, const AdminValues& values,
                SqlFixed key_column, std::string_view key) {
  Columns(values).Update(session, table, key_column, key);
}

}  // namespace qmx
