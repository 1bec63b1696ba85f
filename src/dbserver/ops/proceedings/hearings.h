// Hearings of a case (tbl_judg_fixed): added, changed and removed one by one
// by the client, each announced to the users with one alert, and the case's
// next-hearing summary kept up to date.
#pragma once

#include "common/field_list.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"
#include "sql/mysql_session.h"

namespace qmx {

// The writes of one hearing from the fields of _addJudg / _editJudg: its row,
// the case's next-hearing summary and its announcement. The hearing
// operations and the document register (whose entries produce hearings)
// write hearings only through these.
void WriteNewHearing(MySqlSession& session, const FieldList& fields);
void WriteHearingChange(MySqlSession& session, const FieldList& fields);

void AddJudg(TDBUse& db, const OperationRequest& request);
void EditJudg(TDBUse& db, const OperationRequest& request);
// Key lines: the hearing keys and a suit_key line naming the case.
void DelJudg(TDBUse& db, const OperationRequest& request);
// The nightly refresh of every case's next-hearing summary.
void JudgDataChange(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
