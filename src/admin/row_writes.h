// Inserting and updating one row from the tool's column values: the column
// names come from the tool's own lists, every value is a bound parameter.
#pragma once

#include <string_view>

#include "admin/admin_values.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

void InsertRow(MySqlSession& session, SqlFixed table, const AdminValues& values);

// Sets `values` in the rows whose `key_column` equals `key`; nothing to set
// changes nothing.
void UpdateRows(MySqlSession& session, SqlFixed table, const AdminValues& values,
                SqlFixed key_column, std::string_view key);

}  // namespace qmx
