// Peremptory deadlines of a case (tbl_unch_fixed): added, changed and removed
// one by one by the client, each announced to the users with alerts in the
// morning and the afternoon of its day, and the case's deadline summary
// kept up to date.
#pragma once

#include "common/field_list.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"
#include "sql/mysql_session.h"

namespace qmx {

// The writes of one deadline from the fields of _addUnch / _editUnch: its
// row, the case's deadline summary and its announcement. The deadline
// operations and the document register write deadlines only through these.
void WriteNewDeadline(MySqlSession& session, const FieldList& fields);
void WriteDeadlineChange(MySqlSession& session, const FieldList& fields);

void AddUnch(TDBUse& db, const OperationRequest& request);
void EditUnch(TDBUse& db, const OperationRequest& request);
// Key lines: the deadline keys and a suit_key line naming the case.
void DelUnch(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
