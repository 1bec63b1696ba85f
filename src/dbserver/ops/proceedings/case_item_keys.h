// The request of the deletes of hearings, deadlines and progress entries: a
// "suit_key=..." line naming the case, whose summary is refreshed after the
// delete, and the keys of the rows, one a line.
#pragma once

#include <span>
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

// The same for items that may belong to several cases (the proceedings that
// document-register entries produced). Returns the cases the deleted rows
// belonged to, each once, whose summaries the caller refreshes. Empty keys
// are left out: an empty rela_key would name unrelated view-status rows.
std::vector<std::string> DeleteItemsOfAnyCase(MySqlSession& session,
                                              std::span<const std::string> keys, SqlFixed table,
                                              SqlFixed key_column);

}  // namespace qmx
