// Progress entries of a case (tbl_motion_suit), the running record of what
// was filed or happened: added, changed and removed one by one by the
// client, each announced to the users with its optional daily reminders, and
// the case's latest-progress summary kept up to date.
#pragma once

#include "common/field_list.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"
#include "sql/mysql_session.h"

namespace qmx {

// The writes of one progress entry from the fields of _addMoti / _editMoti:
// its row, the case's latest-progress summary and its announcement with the
// reminders. The progress operations and the document register write entries
// only through these.
void WriteNewProgressEntry(MySqlSession& session, const FieldList& fields);
void WriteProgressEntryChange(MySqlSession& session, const FieldList& fields);

void AddMoti(TDBUse& db, const OperationRequest& request);
void EditMoti(TDBUse& db, const OperationRequest& request);
// Key lines: the entry keys and a suit_key line naming the case.
void DelMoti(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
