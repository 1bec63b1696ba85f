/*
 * Empties the table and inserts the new rows one by one with bound values, in a transaction
 * committed only after the last insert.
 */
#include "tools/isam/table_replace.h"

namespace qmx {

void ReplaceRows(IsamStore& store, SqlFixed table, SqlFixed columns,
                 const std::vector<std::vector<std::string>>& rows) {
  IsamTransaction transaction(store);
  store.Execute(SqlText("delete from ") + table);
  std::vector<SqlParam> params;
  for (const std::vector<std::string>& row : rows) {
    // A row of three cells gives "?, ?, ?", one marker for each bound value.
    SqlText markers = "?";
    for (size_t i = 1; i < row.size(); ++i) markers += ", ?";
    params.clear();
    for (const std::string& cell : row) params.push_back(SqlParam::Text(cell));
    store.Execute(SqlText("insert into ") + table + " " + columns + " values (" + markers + ")",
                  params);
  }
  transaction.Commit();
}

}  // namespace qmx
