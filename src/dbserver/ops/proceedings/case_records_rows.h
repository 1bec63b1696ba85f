// The plain rows that hang off a case, procedures, preparations and related
// cases: each kind is a key chosen by the client, the case key and a few
// columns of dates and texts, added, changed and removed the same way.
#pragma once

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

enum class CaseRecordKind { kProcedure, kPreparation, kRelatedCase };

// How the delete of a kind names its rows: one key per line, or (for
// preparations) the single key in the kind's key field.
constexpr RequestForm DeleteForm(CaseRecordKind kind) {
  return kind == CaseRecordKind::kPreparation ? RequestForm::kFields : RequestForm::kKeyLines;
}

// Inserts the row of the request's key for the request's suit_key, its
// multi-line texts unpacked, written and edited today.
void AddCaseRecord(TDBUse& db, const OperationRequest& request, CaseRecordKind kind);
// Rewrites the kind's columns of the request's key, edited today.
void EditCaseRecord(TDBUse& db, const OperationRequest& request, CaseRecordKind kind);
// Deletes the rows named as DeleteForm says.
void DeleteCaseRecords(TDBUse& db, const OperationRequest& request, CaseRecordKind kind);

// The same as operations of the registry, one per kind.
template <CaseRecordKind kind>
void AddCaseRecordOf(TDBUse& db, const OperationRequest& request) {
  AddCaseRecord(db, request, kind);
}
template <CaseRecordKind kind>
void EditCaseRecordOf(TDBUse& db, const OperationRequest& request) {
  EditCaseRecord(db, request, kind);
}
template <CaseRecordKind kind>
void DeleteCaseRecordsOf(TDBUse& db, const OperationRequest& request) {
  DeleteCaseRecords(db, request, kind);
}

}  // namespace qmx
