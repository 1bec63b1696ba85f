/*
 * Answers the client directory's requests: searching, viewing, adding, changing and removing
 * clients and their contacts. Each operation reads its fields from the request, runs its SQL
 * through the shared person and directory helpers, and sends one reply at the end. Clients and
 * contacts are separate rows, in tbl_client and tbl_client_work, joined by cl_key, while work_key
 * names a single contact. New keys are made here and returned in the reply.
 */
#include "dbserver/ops/people/clients.h"

#include <array>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "common/guid.h"
#include "common/packed_lines.h"
#include "dbserver/ops/people/directory_search.h"
#include "dbserver/ops/people/directory_views.h"
#include "dbserver/ops/people/person_records.h"
#include "dbserver/ops/shared/visibility_filter.h"
#include "sql/keyed_deletes.h"
#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// Pairs each search code with the column it searches. The aliases A and W must match those of the
// query that the directory search builds.
constexpr SearchCode kClientCodes[] = {
    {"AA", "A.cl_name"},    {"AB", "A.cl_num", true}, {"AC", "W.work_name"},
    {"AD", "W.work_phone"}, {"AE", "W.work_mobile"},
};

constexpr DirectorySearch kClientSearch{"tbl_client", "cl_key",     "cl_kind", 0,
                                        kClientCodes, kClientCases, "Clients"};

// The view's fields around cl_memo, which goes back packed.
constexpr std::array<std::string_view, 14> kClientColumns = {
    "cl_key",   "cl_kind",   "cl_name", "cl_num",     "cl_addr_1", "cl_addr_2",  "cl_post",
    "tax_name", "tax_owner", "tax_num", "tax_status", "tax_item",  "tax_addr_1", "tax_addr_2"};
constexpr std::array<std::string_view, 3> kVisibilityColumns = {"view_group", "view_type",
                                                                "write_user"};

// The key is a parameter because a new client's key is made on the server and is not in the
// request.
FieldList ClientEcho(const FieldList& request, std::string_view cl_key) {
  FieldList reply;
  for (std::string_view name : {"cl_name", "cl_num", "cl_kind"}) reply.Set(name, request.Get(name));
  reply.Set("cl_key", cl_key);
  return reply;
}

// A new contact only when the client asks for one with "yes".
bool WantsContact(const FieldList& request) {
  return request.Get("work_Input") == "yes";
}

}  // namespace

void FindClientsClient(TDBUse& db, const OperationRequest& request) {
  // Worked out from the asking user before the search, which takes it as an extra condition.
  const SqlCondition visible =
      VisibilityFilter(db.Session(), request.Get("UserId"), VisibilityList::kClients);
  FieldList reply;
  RunDirectorySearch(db, reply, kClientSearch, request, visible);
  db.Answer(reply.Text());
}

void FindClientWorkAndSuit(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  AppendContactsAndCases(db, reply, kClientCases, request.Get("cl_key"));
  db.Answer(reply.Text());
}

void FindClientWorkSuit(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  AppendCasesOfContact(db, reply, kClientCases, request.Get("work_key"));
  db.Answer(reply.Text());
}

// The client and the asked contact when it is the client's; the client's
// row numbers go back in any case.
void ViewClientsClient(TDBUse& db, const OperationRequest& request) {
  const std::string cl_key = request.Get("cl_key");
  const SqlParam client[] = {SqlParam::Text(cl_key)};
  const SqlResult row = db.Session().Query("select * from tbl_client where cl_key = ?", client);
  FieldList reply;
  // An unknown cl_key is not an error: the reply then holds just the two row numbers set below.
  if (!row.rows.empty()) {
    WriteColumns(reply, row, 0, kClientColumns, kClientColumns);
    reply.Set("cl_memo", PackLines(ColumnText(row, 0, "cl_memo")));
    WriteColumns(reply, row, 0, kVisibilityColumns, kVisibilityColumns);
    WriteContactFields(db.Session(), reply, kClientContacts, cl_key, request.Get("work_key"));
  }
  reply.Set("ClientNo", request.Get("ClientNo"));
  reply.Set("WorkNo", request.Get("WorkNo"));
  db.Answer(reply.Text());
}

void AddClientsClient(TDBUse& db, const OperationRequest& request) {
  // The contact inserted below is linked by this same key, so it has to exist before either
  // insert.
  const std::string cl_key = NewGuidText();
  InsertClient(db.Session(), request, cl_key);
  FieldList reply = ClientEcho(request, cl_key);
  if (WantsContact(request)) {
    const std::string work_key = NewGuidText();
    InsertContact(db.Session(), kClientContacts, request, cl_key, work_key);
    EchoContactFields(reply, request);
    reply.Set("work_key", work_key);
  }
  db.Answer(reply.Text());
}

void EditClientsClient(TDBUse& db, const OperationRequest& request) {
  const std::string cl_key = request.Get("cl_key");
  FieldList reply = ClientEcho(request, cl_key);
  // Contact fields are echoed here even if no contact is written; adding a client echoes them only
  // along with a new contact.
  EchoContactFields(reply, request);
  UpdateClient(db.Session(), request);
  std::string work_key = request.Get("work_key");
  // A given work_key changes that contact, even when work_Input is "yes". With no key, "yes" adds
  // one under a new key. Otherwise no contact is touched, "Work" is not set and work_key goes back
  // empty.
  if (!work_key.empty()) {
    UpdateContact(db.Session(), kClientContacts, request, work_key);
    reply.Set("Work", "Edit");
  } else if (WantsContact(request)) {
    work_key = NewGuidText();
    InsertContact(db.Session(), kClientContacts, request, cl_key, work_key);
    reply.Set("Work", "Add");
  }
  reply.Set("work_key", work_key);
  db.Answer(reply.Text());
}

// Cases linked to a removed client keep their link.
void DelClientsClient(TDBUse& db, const OperationRequest& request) {
  constexpr SqlFixed kTables[] = {"tbl_client", "tbl_client_work"};
  // Both tables are cleared by cl_key, so a client's contacts go with it and none is left pointing
  // to a missing client.
  for (SqlFixed table : kTables)
    DeleteListedRows(db.Session(), request.KeyLines(), table, "cl_key");
  db.Answer();
}

void DelClientWork(TDBUse& db, const OperationRequest& request) {
  // Matches on work_key, so the client's own row and its other contacts stay.
  DeleteListedRows(db.Session(), request.KeyLines(), "tbl_client_work", "work_key");
  db.Answer();
}

}  // namespace qmx
