// The central registry's tables (users, offices, published server
// addresses) in the private server's database "test", which Host "WAN" of a
// request reaches.
#pragma once

#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx::testing {

inline constexpr SqlFixed kCentralDatabase = "test";

// Makes the tables anew, empty, and leaves `session` using the database.
void CreateCentralRegistry(MySqlSession& session);
void DropCentralRegistry(MySqlSession& session);

}  // namespace qmx::testing
