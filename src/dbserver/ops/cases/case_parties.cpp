#include "dbserver/ops/cases/case_parties.h"

#include <string>
#include <string_view>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/guid.h"
#include "common/packed_lines.h"
#include "dbserver/ops/cases/suit_client_fields.h"
#include "dbserver/ops/people/directory_views.h"
#include "dbserver/ops/people/person_records.h"
#include "dbserver/ops/shared/visibility_filter.h"
#include "sql/column_values.h"
#include "sql/keyed_deletes.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The party's own request, as add and edit write them and the view shows them.
constexpr SqlFixed kPartyFields[] = {"req_per",    "req_suit",   "delivery_post", "delivery_1",
                                     "delivery_2", "agent_kind", "agent_name",    "ref_suit"};

bool WantsContact(const FieldList& request) {
  return request.Get("work_Input") == "yes";
}

// The person that the party names: the one with exactly this name, number
// and branch, brought up to date from the request, or a new one.
std::string PartyPerson(MySqlSession& session, const FieldList& request) {
  const SqlParam identity[] = {SqlParam::Text(request.Get("per_name")),
                               SqlParam::Text(request.Get("per_num")),
                               SqlParam::Text(request.Get("branch_name"))};
  const SqlResult found = session.Query(
      "select per_key from tbl_person where per_name = ? and per_num = ? and branch_name = ?",
      identity);
  if (found.rows.empty()) {
    const std::string per_key = NewGuidText();
    InsertPerson(session, request, per_key);
    return per_key;
  }
  const std::string per_key = ColumnText(found, 0, "per_key");
  UpdatePerson(session, request, per_key);
  return per_key;
}

// The contact of the party when the request brings one: an individual has
// one contact, whichever; an organisation's is the one with this name and
// mobile. Found contacts are brought up to date, others made.
std::string PartyContact(MySqlSession& session, const FieldList& request,
                         const std::string& per_key) {
  if (!WantsContact(request)) return {};
  static const std::string individual = Ko("개인");
  SqlCondition where{"per_key = ?", {SqlParam::Text(per_key)}};
  if (request.Get("per_kind") != individual) {
    where.And(
        {"work_name = ? and work_mobile = ?",
         {SqlParam::Text(request.Get("work_name")), SqlParam::Text(request.Get("work_mobile"))}});
  }
  const SqlResult found =
      session.Query("select work_key from tbl_per_work where " + where.text, where.params);
  if (found.rows.empty()) {
    const std::string work_key = NewGuidText();
    InsertContact(session, kPersonContacts, request, per_key, work_key);
    return work_key;
  }
  const std::string work_key = ColumnText(found, 0, "work_key");
  UpdateContact(session, kPersonContacts, request, work_key);
  return work_key;
}

// The party columns of add and edit; input_od, the party's place on its
// side, is left to the client.
void AddPartyValues(ColumnValues& row, const FieldList& request, const std::string& per_key,
                    const std::string& work_key) {
  row.AddFields(request, kPartyFields);
  row.Add("suit_key", SqlParam::Text(request.Get("suit_key")));
  row.Add("per_key", SqlParam::Text(per_key));
  row.Add("work_key", SqlParam::Text(work_key));
}

constexpr SearchCode kSuitClientCodes[] = {
    {"AA", "tbl_client.cl_name"}, {"AB", "tbl_client.cl_num", true}, {"AC", "W.work_name"},
    {"AD", "W.work_phone"},       {"AE", "W.work_mobile"},
};

// Sets the case's link to a client entry; the note travels packed and is
// stored as lines.
void SetSuitClient(MySqlSession& session, std::string_view suit_key, const FieldList& link) {
  ColumnValues row;
  constexpr SqlFixed kLinkFields[] = {"cl_type", "cl_typetext", "cl_key", "work_key"};
  row.AddFields(link, kLinkFields);
  row.Add("cl_note", SqlParam::Text(UnpackLines(link.Get("cl_note"))));
  row.Update(session, "tbl_suits", "suit_key", suit_key);
}

}  // namespace

void AddSuitPer(TDBUse& db, const OperationRequest& request) {
  const std::string per_key = PartyPerson(db.Session(), request);
  const std::string work_key = PartyContact(db.Session(), request, per_key);
  const std::string suit_per_key = NewGuidText();
  ColumnValues row;
  row.Add("suit_per_key", SqlParam::Text(suit_per_key));
  AddPartyValues(row, request, per_key, work_key);
  row.Insert(db.Session(), "tbl_suit_per");
  FieldList reply;
  reply.Set("per_key", per_key);
  reply.Set("work_key", work_key);
  reply.Set("suit_per_key", suit_per_key);
  for (std::string_view name : {"per_name", "branch_name", "input_od"})
    reply.Set(name, request.Get(name));
  db.Answer(reply.Text());
}

// The party's present contact is kept up to date, or, when the request no
// longer wants one, deleted, leaving the party without a contact.
void EditSuitPer(TDBUse& db, const OperationRequest& request) {
  const std::string per_key = PartyPerson(db.Session(), request);
  std::string work_key = request.Get("work_key");
  if (work_key.empty()) {
    work_key = PartyContact(db.Session(), request, per_key);
  } else if (WantsContact(request)) {
    UpdateContact(db.Session(), kPersonContacts, request, work_key);
  } else {
    const SqlParam contact[] = {SqlParam::Text(work_key)};
    db.Session().Execute("delete from tbl_per_work where work_key = ?", contact);
    work_key.clear();
  }
  ColumnValues row;
  AddPartyValues(row, request, per_key, work_key);
  row.Update(db.Session(), "tbl_suit_per", "suit_per_key", request.Get("suit_per_key"));
  FieldList reply;
  reply.Set("per_key", per_key);
  reply.Set("work_key", work_key);
  reply.Set("per_name", request.Get("per_name"));
  reply.Set("branch_name", request.Get("branch_name"));
  db.Answer(reply.Text());
}

void DelSuitPer(TDBUse& db, const OperationRequest& request) {
  DeleteListedRows(db.Session(), request.KeyLines(), "tbl_suit_per", "suit_per_key");
  db.Answer();
}

// The party, the person that the request names, and that person's contact
// and representatives; a missing person shows no contact and no section.
void ViewSuitPer(TDBUse& db, const OperationRequest& request) {
  const SqlParam party[] = {SqlParam::Text(request.Get("suit_per_key"))};
  const SqlResult row =
      db.Session().Query("select * from tbl_suit_per where suit_per_key = ?", party);
  FieldList reply;
  if (!row.rows.empty()) WriteColumns(reply, row, 0, kPartyFields);
  const std::string per_key = request.Get("per_key");
  if (WritePersonFields(db.Session(), reply, per_key)) {
    WriteContactFields(db.Session(), reply, kPersonContacts, per_key, request.Get("work_key"));
    AppendRepresentativeSections(db, reply, per_key);
  }
  db.Answer(reply.Text());
}

// Client entries with each of their contacts, for linking one to a case:
// only entries shared with everybody and the user's own.
void FindSuitClients(TDBUse& db, const OperationRequest& request) {
  // An absent or unknown code searches by nothing but visibility.
  SqlCondition where =
      CodedCondition(kSuitClientCodes, request.Get("sch_type"), request.Get("sch_text"))
          .value_or(SqlCondition{});
  where.And(VisibilityFilter(db.Session(), request.Get("UserId"), VisibilityList::kSuitClients));
  const uint64_t size = db.AppendQuerySection(
      "select tbl_client.cl_key, tbl_client.cl_kind, tbl_client.cl_name, tbl_client.cl_num, "
      "tbl_client.cl_addr_1, tbl_client.cl_addr_2, W.work_name, W.work_phone, W.work_dept, "
      "W.work_position, W.work_mobile, W.work_email, W.work_key from tbl_client "
      "left join tbl_client_work W on W.cl_key = tbl_client.cl_key where " +
          where.text,
      where.params);
  FieldList reply;
  reply.Set("Clients", std::to_string(size));
  db.Answer(reply.Text());
}

void ViewSuitClients(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  WriteSuitClientFields(db.Session(), reply, request.Get("cl_key"), request.Get("work_key"));
  db.Answer(reply.Text());
}

void RstSuitClient(TDBUse& db, const OperationRequest& request) {
  SetSuitClient(db.Session(), request.Get("suit_key"), request);
  db.Answer();
}

void DelSuitClient(TDBUse& db, const OperationRequest& request) {
  SetSuitClient(db.Session(), request.Get("suit_key"), FieldList());
  db.Answer();
}

}  // namespace qmx
