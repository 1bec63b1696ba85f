#include "sql/keyed_deletes.h"

#include "sql/search_conditions.h"

namespace qmx {

void DeleteListedRows(MySqlSession& session, std::span<const std::string> keys,
                      std::string_view table, std::string_view key_column) {
  const SqlCondition listed = InList(key_column, keys);
  session.Execute("delete from " + std::string(table) + " where " + listed.text, listed.params);
}

}  // namespace qmx
