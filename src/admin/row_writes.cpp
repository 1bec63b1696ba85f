#include "admin/row_writes.h"

#include <string>
#include <vector>

#include "dbserver/sql_text.h"

namespace qmx {
namespace {

std::vector<SqlParam> Params(const AdminValues& values) {
  std::vector<SqlParam> params;
  for (const AdminValue& value : values) params.push_back(SqlParam::Text(value.value));
  return params;
}

}  // namespace

void InsertRow(MySqlSession& session, std::string_view table, const AdminValues& values) {
  std::string columns;
  std::string marks;
  for (const AdminValue& value : values) {
    columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(value.column);
    marks += marks.empty() ? "?" : ", ?";
  }
  session.Execute(
      "insert into " + QuoteIdentifier(table) + " (" + columns + ") values (" + marks + ")",
      Params(values));
}

void UpdateRows(MySqlSession& session, std::string_view table, const AdminValues& values,
                std::string_view key_column, std::string_view key) {
  if (values.empty()) return;
  std::string assignments;
  for (const AdminValue& value : values)
    assignments += (assignments.empty() ? "" : ", ") + QuoteIdentifier(value.column) + " = ?";
  std::vector<SqlParam> params = Params(values);
  params.push_back(SqlParam::Text(key));
  session.Execute("update " + QuoteIdentifier(table) + " set " + assignments + " where " +
                      QuoteIdentifier(key_column) + " = ?",
                  params);
}

}  // namespace qmx
