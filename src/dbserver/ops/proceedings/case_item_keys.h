// The request of the deletes of hearings, deadlines and progress entries: a
// "suit_key=..." line naming the case, whose summary is refreshed after the
// delete, and the keys of the rows, one a line.
#pragma once

#include <string>
#include <vector>

#include "dbserver/runner/operation_request.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

struct CaseItemKeys {
  std::string suit_key;
  std::vector<std::string> keys;
};

// The case and the item keys; every line named suit_key is the case's, not
// a key, and the runner's session lines are no keys either.
CaseItemKeys ReadCaseItemKeys(const OperationRequest& request);

// Deletes the rows of `table` whose `key_column` is one of the keys, then
// their view status and alerts. The caller refreshes the case's summary.
void DeleteCaseItems(MySqlSession& session, const CaseItemKeys& items, SqlFixed table,
                     SqlFixed key_column);

}  // namespace qmx
