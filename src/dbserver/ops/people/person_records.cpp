/*
 * Writes persons, clients, contacts and representatives from the like-named fields of a request.
 * Each write collects column values in a ColumnValues row, adds the dates and then inserts or
 * updates that row inside WriteRecord, which absorbs a refused statement. Callers supply the keys,
 * except that UpdateClient takes its key from the request and representatives get new ones here. A
 * person is written before its representatives, so a refused person row also keeps them from being
 * written.
 */
#include "dbserver/ops/people/person_records.h"

#include <array>
#include <string>

#include "common/day_number.h"
#include "common/guid.h"
#include "common/number_format.h"
#include "common/packed_lines.h"
#include "sql/column_values.h"

namespace qmx {
namespace {

// per_key is left out because an insert binds it separately and an update only uses it to find the
// row. valid_per is left out because it is checked before it is bound.
constexpr SqlFixed kPersonFields[] = {
    "per_kind",    "per_name",    "per_num",       "per_addr_1",    "per_addr_2",  "per_post",
    "branch_name", "branch_kind", "branch_addr_1", "branch_addr_2", "branch_post", "tax_name",
    "tax_owner",   "tax_num",     "tax_status",    "tax_item",      "tax_addr_1",  "tax_addr_2"};

// cl_memo, which comes packed, is bound on its own.
constexpr SqlFixed kClientFields[] = {"cl_kind",    "cl_name",    "cl_num",     "cl_addr_1",
                                      "cl_addr_2",  "cl_post",    "tax_name",   "tax_owner",
                                      "tax_num",    "tax_status", "tax_item",   "tax_addr_1",
                                      "tax_addr_2", "view_type",  "view_group", "write_user"};

constexpr SqlFixed kContactFields[] = {"work_name",   "work_phone",  "work_fax",   "work_post",
                                       "work_addr_1", "work_addr_2", "work_dept",  "work_position",
                                       "home_phone",  "work_mobile", "work_email", "work_homep"};

// A representative's fields in the request are the group's prefix, the
// column's name and the representative's number.
constexpr SqlFixed kAgentFields[] = {"agent_enti",   "agent_name",   "agent_num",
                                     "agent_addr_1", "agent_addr_2", "agent_post"};

constexpr std::array<std::string_view, 2> kAgentGroups = {"per", "branch"};

// Runs one record write; see the header for why a refused statement ends
// only the write.
template <typename Write>
void WriteRecord(Write&& write) {
  // Only MySqlError is absorbed; any other exception still ends the operation. The statements left
  // in the same write are skipped: if the second representative is refused, the person and the
  // first one stay and the third is not tried.
  try {
    write();
  } catch (const MySqlError&) {
  }
}

// The flag is stored as sent, 'Y' or 'N'. Anything else leaves it unset: the
// column takes nothing else, and refusing the whole person for it would lose
// the record.
SqlParam ValidPer(const FieldList& request) {
  const std::string flag = request.Get("valid_per");
  return flag == "Y" || flag == "N" ? SqlParam::Text(flag) : SqlParam::Null();
}

void AddDates(ColumnValues& row, bool with_write_date) {
  // One text serves both columns, so a new row has equal dates even when it is written around
  // midnight. Updates leave write_date out, which keeps the creation date.
  const std::string today = TodayText();
  if (with_write_date) row.Add("write_date", SqlParam::Text(today));
  row.Add("edit_date", SqlParam::Text(today));
}

void InsertRepresentatives(MySqlSession& session, const FieldList& request,
                           std::string_view per_key) {
  for (std::string_view group : kAgentGroups) {
    const std::string prefix(group);
    // For the group "per" the count is read from "peragent_cnt"; a value of 2 makes the loop read
    // "peragent_name1" and "peragent_name2" and likewise the other fields. A missing or unreadable
    // count gives 0 and writes no representative of that group.
    const int64_t count = WholeNumber(request.Get(prefix + "agent_cnt")).value_or(0);
    for (int n = 1; n <= count; ++n) {
      ColumnValues row;
      row.Add("per_key", SqlParam::Text(per_key));
      // Each row gets a new key, also when an edit writes the same representatives again, so an
      // agent_key does not outlast an edit of its person.
      row.Add("agent_key", SqlParam::Text(NewGuidText()));
      row.Add("agent_kind", SqlParam::Text(group));
      for (SqlFixed field : kAgentFields)
        row.Add(field, SqlParam::Text(request.GetEntry(prefix + std::string(field.view()), n)));
      AddDates(row, true);
      row.Insert(session, "tbl_per_agent");
    }
  }
}

void AddPersonValues(ColumnValues& row, const FieldList& request) {
  row.AddFields(request, kPersonFields);
  row.Add("valid_per", ValidPer(request));
}

void AddClientValues(ColumnValues& row, const FieldList& request, std::string_view memo) {
  row.AddFields(request, kClientFields);
  row.Add("cl_memo", SqlParam::Text(memo));
}

}  // namespace

// The values come from the request and not from the stored row, so the reply shows them as sent
// even when the write was refused.
void EchoContactFields(FieldList& reply, const FieldList& request) {
  for (std::string_view name :
       {"work_name", "work_phone", "work_fax", "work_mobile", "work_position", "work_dept"})
    reply.Set(name, request.Get(name));
}

void InsertPerson(MySqlSession& session, const FieldList& request, std::string_view per_key) {
  WriteRecord([&] {
    ColumnValues row;
    row.Add("per_key", SqlParam::Text(per_key));
    AddPersonValues(row, request);
    AddDates(row, true);
    row.Insert(session, "tbl_person");
    InsertRepresentatives(session, request, per_key);
  });
}

void UpdatePerson(MySqlSession& session, const FieldList& request, std::string_view per_key) {
  WriteRecord([&] {
    ColumnValues row;
    AddPersonValues(row, request);
    AddDates(row, false);
    // The row is updated before the representatives are touched: if the server refuses the update,
    // the delete below is not reached and the old representatives stay.
    row.Update(session, "tbl_person", "per_key", per_key);
    const SqlParam person[] = {SqlParam::Text(per_key)};
    session.Execute("delete from tbl_per_agent where per_key = ?", person);
    // Runs after the delete, since the new rows carry the same per_key and would otherwise be
    // removed with the old ones.
    InsertRepresentatives(session, request, per_key);
  });
}

void InsertClient(MySqlSession& session, const FieldList& request, std::string_view cl_key) {
  WriteRecord([&] {
    ColumnValues row;
    row.Add("cl_key", SqlParam::Text(cl_key));
    AddClientValues(row, request, UnpackLines(request.Get("cl_memo")));
    AddDates(row, true);
    row.Insert(session, "tbl_client");
  });
}

void UpdateClient(MySqlSession& session, const FieldList& request) {
  WriteRecord([&] {
    ColumnValues row;
    AddClientValues(row, request, request.Get("cl_memo"));
    AddDates(row, false);
    // cl_key only picks the row and is not among the values set, so an edit cannot change a
    // client's key.
    row.Update(session, "tbl_client", "cl_key", request.Get("cl_key"));
  });
}

void InsertContact(MySqlSession& session, const ContactOwner& owner, const FieldList& request,
                   std::string_view owner_key, std::string_view work_key) {
  WriteRecord([&] {
    ColumnValues row;
    // The owner decides the name of this column: per_key in tbl_per_work, cl_key in
    // tbl_client_work. The remaining columns are the same for both tables.
    row.Add(owner.key_column, SqlParam::Text(owner_key));
    row.Add("work_key", SqlParam::Text(work_key));
    row.AddFields(request, kContactFields);
    AddDates(row, true);
    row.Insert(session, owner.table);
  });
}

void UpdateContact(MySqlSession& session, const ContactOwner& owner, const FieldList& request,
                   std::string_view work_key) {
  WriteRecord([&] {
    ColumnValues row;
    // The owner's key column is not set here, so an edit leaves the contact with the person or
    // client it belongs to.
    row.AddFields(request, kContactFields);
    AddDates(row, false);
    row.Update(session, owner.table, "work_key", work_key);
  });
}

}  // namespace qmx
