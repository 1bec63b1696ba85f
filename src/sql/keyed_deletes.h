// Deletes of the rows named by a list of keys, one statement for the list.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sql/mysql_session.h"

namespace qmx {

// Deletes from `table` the rows whose `key_column` is one of `keys`.
void DeleteListedRows(MySqlSession& session, std::span<const std::string> keys,
                      std::string_view table, std::string_view key_column);

}  // namespace qmx
