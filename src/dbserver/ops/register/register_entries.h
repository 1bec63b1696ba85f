// Register entries (tbl_books): added and changed with the proceedings that
// they produce, and removed, with those proceedings when the client asks.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// The entry's fields; an upload of links to add, each with its proceeding.
void AddBooks(TDBUse& db, const OperationRequest& request);
// The same, plus nCnt links to remove (suitrst_keyN, rst_kindN, rst_keyN)
// with their proceedings; uploaded links that exist are changed.
void EditBooks(TDBUse& db, const OperationRequest& request);
// Key lines: the entry keys, and a ChkAll line saying whether the linked
// proceedings go too.
void DelBooks(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
