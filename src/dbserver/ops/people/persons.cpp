#include "dbserver/ops/people/persons.h"

#include <string>
#include <string_view>

#include "common/field_list.h"
#include "common/guid.h"
#include "dbserver/ops/people/directory_search.h"
#include "dbserver/ops/people/directory_views.h"
#include "dbserver/ops/people/person_records.h"
#include "sql/keyed_deletes.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

constexpr SearchCode kPersonCodes[] = {
    {"AA", "A.per_name"},  {"AB", "A.per_num", true}, {"AC", "A.branch_name"},
    {"BA", "W.work_name"}, {"BB", "W.work_phone"},    {"BC", "W.work_mobile"},
};

constexpr DirectorySearch kPersonSearch{"tbl_person", "per_key",    "per_kind", 6,
                                        kPersonCodes, kPersonCases, "Person"};

// The persons whose name contains the request's, each with every contact
// (or once without), optionally of one kind.
void ListPersons(TDBUse& db, const OperationRequest& request, bool of_kind) {
  SqlCondition where = Contains("A.per_name", request.Get("per_name"));
  if (of_kind) where.And({"A.per_kind = ?", {SqlParam::Text(request.Get("per_kind"))}});
  db.AppendQuerySection(
      "select A.per_key, A.per_name, A.per_num, A.branch_name, W.work_key, W.work_name, "
      "W.work_mobile, W.work_phone from tbl_person A left join tbl_per_work W "
      "on W.per_key = A.per_key where " +
          where.text,
      where.params);
  db.Answer();
}

// The person, the asked contact when it is the person's, and the
// representatives; nothing at all for a missing person.
std::string PersonReply(TDBUse& db, const OperationRequest& request) {
  const std::string per_key = request.Get("per_key");
  FieldList reply;
  if (WritePersonFields(db.Session(), reply, per_key)) {
    WriteContactFields(db.Session(), reply, kPersonContacts, per_key, request.Get("work_key"));
    AppendRepresentativeSections(db, reply, per_key);
  }
  return reply.Text();
}

// The request's person and contact names, with `per_key` as the person's key.
FieldList PersonEcho(const FieldList& request, std::string_view per_key) {
  FieldList reply;
  for (std::string_view name : {"per_name", "per_num", "branch_name", "per_kind"})
    reply.Set(name, request.Get(name));
  reply.Set("per_key", per_key);
  EchoContactFields(reply, request);
  return reply;
}

}  // namespace

void FindPerson(TDBUse& db, const OperationRequest& request) {
  ListPersons(db, request, true);
}

void FindAllPerson(TDBUse& db, const OperationRequest& request) {
  ListPersons(db, request, false);
}

void FindClientsPerson(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  RunDirectorySearch(db, reply, kPersonSearch, request, {});
  db.Answer(reply.Text());
}

void FindPersonWorkAndSuit(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  AppendContactsAndCases(db, reply, kPersonCases, request.Get("per_key"));
  db.Answer(reply.Text());
}

void FindPersonWorkSuit(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  AppendCasesOfContact(db, reply, kPersonCases, request.Get("work_key"));
  db.Answer(reply.Text());
}

void GetPerson(TDBUse& db, const OperationRequest& request) {
  db.Answer(PersonReply(db, request));
}

void GetQuitckPerson(TDBUse& db, const OperationRequest& request) {
  db.Answer(PersonReply(db, request));
}

// Like getPerson with the contact after the representatives, and the
// client's row numbers handed back. A missing person gives the row numbers only.
void ViewClientsPerson(TDBUse& db, const OperationRequest& request) {
  const std::string per_key = request.Get("per_key");
  FieldList reply;
  if (WritePersonFields(db.Session(), reply, per_key)) {
    AppendRepresentativeSections(db, reply, per_key);
    WriteContactFields(db.Session(), reply, kPersonContacts, per_key, request.Get("work_key"));
  }
  reply.Set("PerNo", request.Get("PerNo"));
  reply.Set("WorkNo", request.Get("WorkNo"));
  db.Answer(reply.Text());
}

// A new person always gets a contact, also an empty one, so that the client
// has a contact key to show.
void AddClientsPerson(TDBUse& db, const OperationRequest& request) {
  const std::string per_key = NewGuidText();
  const std::string work_key = NewGuidText();
  InsertPerson(db.Session(), request, per_key);
  InsertContact(db.Session(), kPersonContacts, request, per_key, work_key);
  FieldList reply = PersonEcho(request, per_key);
  reply.Set("work_key", work_key);
  db.Answer(reply.Text());
}

void EditClientsPerson(TDBUse& db, const OperationRequest& request) {
  const std::string per_key = request.Get("per_key");
  FieldList reply = PersonEcho(request, per_key);
  UpdatePerson(db.Session(), request, per_key);
  std::string work_key = request.Get("work_key");
  if (!work_key.empty()) {
    UpdateContact(db.Session(), kPersonContacts, request, work_key);
    reply.Set("Work", "Edit");
  } else {
    work_key = NewGuidText();
    InsertContact(db.Session(), kPersonContacts, request, per_key, work_key);
    reply.Set("Work", "Add");
  }
  reply.Set("work_key", work_key);
  db.Answer(reply.Text());
}

// Cases that name a removed person keep their parties.
void DelClientsPerson(TDBUse& db, const OperationRequest& request) {
  constexpr SqlFixed kTables[] = {"tbl_person", "tbl_per_agent", "tbl_per_work"};
  for (SqlFixed table : kTables)
    DeleteListedRows(db.Session(), request.KeyLines(), table, "per_key");
  db.Answer();
}

void DelPersonWork(TDBUse& db, const OperationRequest& request) {
  DeleteListedRows(db.Session(), request.KeyLines(), "tbl_per_work", "work_key");
  db.Answer();
}

}  // namespace qmx
