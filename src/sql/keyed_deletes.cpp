/*
 * Builds and runs one delete whose condition text and bound values both come from a single InList
 * call.
 */
#include "sql/keyed_deletes.h"

#include "sql/search_conditions.h"

namespace qmx {

void DeleteListedRows(MySqlSession& session, std::span<const std::string> keys, SqlFixed table,
                      SqlFixed key_column) {
  const SqlCondition listed = InList(key_column, keys);
  session.Execute("delete from " + table + " where " + listed.text, listed.params);
}

}  // namespace qmx
