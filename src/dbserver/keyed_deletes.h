// Deletes of the rows named by a request whose every line is a key: the
// lines are taken whole, so the runner's session lines match no key and
// change nothing.
#pragma once

#include <string>
#include <string_view>

#include "dbserver/mysql_session.h"

namespace qmx {

// Deletes from `table` the rows whose `key_column` is one of the lines of
// `field_value`.
void DeleteListedRows(MySqlSession& session, const std::string& field_value, std::string_view table,
                      std::string_view key_column);

}  // namespace qmx
