// The central registry tables as the administration tool creates them when
// the central database lacks them: texts VARCHAR and Y/N values
// ENUM('Y','N'), as in the office database, so that one reading rule serves
// both. The login operations read only some of these columns; the office's
// details are kept here too, as the source of what every directory row of
// the office repeats.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "office/office_tables.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

inline constexpr SqlFixed kCustomerTable = "tbl_qmb_customer";
inline constexpr SqlFixed kUserInfoTable = "tbl_qmb_userinfo";
inline constexpr SqlFixed kServerInfoTable = "tbl_qmb_serverinfo";
inline constexpr SqlFixed kDirectoryTable = "tbl_user";

// The firm_ and tax_ columns of the office's user directory, in its order.
std::vector<SchemaColumn> OfficeDetailColumns();

// The three registry tables with their columns.
std::vector<std::pair<SqlFixed, std::vector<SchemaColumn>>> RegistryTables();

// Creates those of the three tables that the session's database lacks and
// returns their names.
std::vector<std::string> CreateMissingRegistryTables(MySqlSession& central);

}  // namespace qmx
