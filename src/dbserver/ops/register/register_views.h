// What the register screens read: the register search with the links of its
// first entry, the links of one entry, an entry's links with the fields of
// their proceedings for the edit screen, and the pick-list of cases.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// Sections Books, then SuitRst and Suits of the first entry found.
void FindBooks(TDBUse& db, const OperationRequest& request);
// Sections SuitRst and, for a case key, Suits.
void FindBooksData(TDBUse& db, const OperationRequest& request);
// The case's fields and one section of links with their proceedings' fields.
void ViewBooksData(TDBUse& db, const OperationRequest& request);
// One section of cases.
void FindSuitBookRst(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
