// Deletes of the rows named by a list of keys, one statement for the list.
#pragma once

#include <span>
#include <string>

#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

// Deletes from `table` the rows whose `key_column` is one of `keys`.
void DeleteListedRows(MySqlSession& session, std::span<const std::string> keys, SqlFixed table,
                      SqlFixed key_column);

}  // namespace qmx
