// The printed register list: one row per entry and link, with the linked
// proceeding's date and subject and the entry's case.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/memory_table.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"
#include "sql/mysql_session.h"

namespace qmx {

// Fills `table` with the list of the entries `books_keys`, kept sorted by the
// column `sort_field` (descending when `descending`) unless it is empty.
// Throws std::invalid_argument, before any statement, for a sort field that
// is no column of the list and for an empty key list.
void FillBooksPrintList(MySqlSession& session, MemoryTable& table,
                        std::span<const std::string> books_keys, std::string_view sort_field,
                        bool descending);

// The list as the result file's only section; FirmName, its heading, back.
void PrBooksList(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
