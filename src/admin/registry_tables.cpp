/*
 * Describes the central registry's tables as data and creates the ones a database lacks. The
 * office detail columns are not written out here but picked from the office schema's user
 * directory, so both places share one definition. Creation asks the server for its table names,
 * compares them with the list and runs the generated statements for the missing ones only; a table
 * that exists is left as it is, whatever its columns.
 */
#include "admin/registry_tables.h"

#include <algorithm>

#include "common/field_list.h"

namespace qmx {
namespace {

constexpr SqlFixed kYesNo = "ENUM('Y','N') NOT NULL";
// A scrambled password is two hexadecimal digits per byte of at most 255.
constexpr SqlFixed kScrambled = "VARCHAR(510) NOT NULL";

}  // namespace

// Picks by name prefix and keeps the schema's order, so a new firm_ or tax_ column in the
// directory table shows up here without a change. The result is empty if the schema has no table
// named kDirectoryTable.
std::vector<SchemaColumn> OfficeDetailColumns() {
  for (const SchemaTable& table : OfficeTables()) {
    if (table.name != kDirectoryTable) continue;
    std::vector<SchemaColumn> details;
    for (const SchemaColumn& column : table.columns)
      if (column.name.view().starts_with("firm_") || column.name.view().starts_with("tax_"))
        details.push_back(column);
    return details;
  }
  return {};
}

std::vector<std::pair<SqlFixed, std::vector<SchemaColumn>>> RegistryTables() {
  std::vector<SchemaColumn> customer = {
      {"cust_code", "VARCHAR(20) NOT NULL", "", true, false},
      {"aduser_id", "VARCHAR(50) NOT NULL", "", false, false},
      {"aduser_pw", kScrambled, "", false, false},
      {"LocalDB", kYesNo, "'N'", false, false},
      {"WanDB", kYesNo, "'N'", false, false},
  };
  // The details follow the five fixed columns under the same names as in the directory, which lets
  // AddUser copy them across by name.
  for (const SchemaColumn& column : OfficeDetailColumns()) customer.push_back(column);
  return {
      {kCustomerTable, std::move(customer)},
      {kUserInfoTable,
       {
           {"user_id", "VARCHAR(50) NOT NULL", "", true, false},
           {"user_pw", kScrambled, "", false, false},
           {"cust_code", "VARCHAR(20) NOT NULL", "", false, true},
           {"nickname", "VARCHAR(50)", "", false, false},
           {"mobile", "VARCHAR(20)", "", false, false},
           {"phone", "VARCHAR(20)", "", false, false},
           {"group_key", "VARCHAR(50)", "", false, false},
           {"level", "VARCHAR(10)", "", false, false},
           {"db_view", kYesNo, "'N'", false, false},
           {"db_edit", kYesNo, "'N'", false, false},
           {"db_del", kYesNo, "'N'", false, false},
       }},
      {kServerInfoTable,
       {
           {"cust_code", "VARCHAR(20) NOT NULL", "", true, false},
           {"real_Ip", "VARCHAR(64)", "", false, false},
           {"gost_Ip", "VARCHAR(64)", "", false, false},
       }},
  };
}

std::vector<std::string> CreateMissingRegistryTables(MySqlSession& central) {
  const SqlResult present = central.Query(
      "select table_name from information_schema.tables where table_schema = database()");
  const auto present_already = [&present](SqlFixed name) {
    // Case is ignored because a MySQL server may store table names in lower case, depending on its
    // settings and platform.
    return std::ranges::any_of(present.rows, [name](const auto& row) {
      return EqualsIgnoreAsciiCase(row[0].value_or(""), name.view());
    });
  };

  std::vector<std::string> created;
  for (const auto& [name, columns] : RegistryTables()) {
    if (present_already(name)) continue;
    for (const SqlText& statement : CreateTableStatements({name, columns}, ""))
      central.Execute(statement);
    // Noted only after all the table's statements have run, so the returned names are tables that
    // were really created.
    created.emplace_back(name.view());
  }
  return created;
}

}  // namespace qmx
