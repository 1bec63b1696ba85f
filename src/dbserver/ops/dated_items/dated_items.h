// Adding, changing and removing dated items of any kind, with what follows
// each write: the case's summary of the kind and the item's announcement to
// the users. The operations of every kind, and the document register whose
// entries produce hearings, deadlines and progress entries, write them only
// through these.
#pragma once

#include <span>
#include <string>

#include "common/field_list.h"
#include "dbserver/ops/dated_items/dated_item_kinds.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"
#include "sql/mysql_session.h"

namespace qmx {

// Inserts the item that `fields` describe, written and edited today, then
// refreshes its case's summary and announces it. A reminder refused for its
// size writes nothing.
void WriteNewItem(MySqlSession& session, DatedItemKind kind, const FieldList& fields);
// Rewrites the item's columns, edited today, then refreshes its case's
// summary and announces it in place of its old announcement.
void WriteItemChange(MySqlSession& session, DatedItemKind kind, const FieldList& fields);
// Deletes the items that the request names (see DeleteKeys) with their
// announcements, then refreshes the summary of the request's case.
void DeleteItems(MySqlSession& session, DatedItemKind kind, const OperationRequest& request);
// The same for items that may belong to several cases: every case that lost
// one gets its summary refreshed. Empty keys are left out: an empty
// rela_key would name unrelated view-status rows.
void DeleteItemsOfAnyCase(MySqlSession& session, DatedItemKind kind,
                          std::span<const std::string> keys);

// How the registry reads the delete's request.
constexpr RequestForm DeleteForm(DatedItemKind kind) {
  return Facts(kind).delete_keys == DeleteKeys::kKeyField ? RequestForm::kFields
                                                          : RequestForm::kKeyLines;
}

// The same as operations of the registry, one per kind.
template <DatedItemKind kind>
void AddItemOf(TDBUse& db, const OperationRequest& request) {
  WriteNewItem(db.Session(), kind, request);
  db.Answer();
}
template <DatedItemKind kind>
void EditItemOf(TDBUse& db, const OperationRequest& request) {
  WriteItemChange(db.Session(), kind, request);
  db.Answer();
}
template <DatedItemKind kind>
void DeleteItemsOf(TDBUse& db, const OperationRequest& request) {
  DeleteItems(db.Session(), kind, request);
  db.Answer();
}

}  // namespace qmx
