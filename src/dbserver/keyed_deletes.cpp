/*
 * Turns the field value into keys and deletes their rows in one statement; table and column names
 * become statement text, while the keys travel as parameters.
 */
#include "dbserver/keyed_deletes.h"

#include <vector>

#include "dbserver/search_conditions.h"
#include "dbserver/user_records.h"

namespace qmx {

void DeleteListedRows(MySqlSession& session, const std::string& field_value, std::string_view table,
                      std::string_view key_column) {
  const std::vector<std::string> keys = KeyLines(field_value);
  const SqlCondition listed = InList(key_column, keys);
  session.Execute("delete from " + std::string(table) + " where " + listed.text, listed.params);
}

}  // namespace qmx
