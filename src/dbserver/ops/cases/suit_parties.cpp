/*
 * Reads the parties of a case with one joined statement and writes them as numbered reply fields,
 * the first row being number 1. WriteSuitParties writes the party columns of every row, then
 * WriteFoundColumns goes over the same result for person and contact columns, leaving them out
 * where the join found no row. The case view sorts the parties and shows short person fields; the
 * frame data adds addresses and contacts.
 */
#include "dbserver/ops/cases/suit_parties.h"

#include <optional>
#include <span>
#include <string>

#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

constexpr SqlFixed kPartyColumns[] = {"suit_per_key",  "input_od",   "req_per",    "req_suit",
                                      "delivery_post", "delivery_1", "delivery_2", "agent_kind",
                                      "agent_name",    "ref_suit",   "suit_key",   "per_key",
                                      "work_key"};

// The statement selects kFramePersonColumns for both listings, so a name added here must be in
// that list too.
constexpr SqlFixed kViewPersonColumns[] = {"per_name", "branch_name"};
constexpr SqlFixed kFramePersonColumns[] = {"per_name", "branch_name", "per_addr_1", "per_addr_2"};
constexpr SqlFixed kContactColumns[] = {"work_name",     "work_phone",  "work_fax",  "work_dept",
                                        "work_position", "work_mobile", "work_email"};

// The alias brings its own dot: "C." with per_name and branch_name gives "C.per_name,
// C.branch_name".
SqlText ColumnList(SqlFixed alias, std::span<const SqlFixed> columns) {
  SqlText list;
  for (SqlFixed column : columns) {
    if (!list.empty()) list += ", ";
    list += alias + column;
  }
  return list;
}

// Each party with its person (C) and its contact (D) in one statement; the
// keys are unique in their tables, so each party stays one row. A party's
// empty key names nothing.
SqlText PartiesStatement(bool view) {
  // The keys of C and D get names of their own because B has a per_key and a work_key too; a null
  // there means that the left join found nothing.
  SqlText statement = "select " + ColumnList("B.", kPartyColumns) + ", " +
                      ColumnList("C.", kFramePersonColumns) + ", C.per_key as person_found, " +
                      ColumnList("D.", kContactColumns) +
                      ", D.work_key as contact_found from tbl_suit_per B "
                      "left join tbl_person C on C.per_key = B.per_key and B.per_key <> '' "
                      "left join tbl_per_work D on D.work_key = B.work_key and B.work_key <> '' "
                      "where B.suit_key = ?";
  // Without this sort, the party numbers of the frame data follow whatever order the database
  // returns.
  if (view) statement += " order by B.input_od";
  return statement;
}

// `columns` of every party whose row of `found` exists, numbered by party.
void WriteFoundColumns(FieldList& reply, const SqlResult& parties, std::string_view found,
                       std::span<const SqlFixed> columns) {
  const std::optional<size_t> found_index = parties.ColumnIndex(found);
  for (size_t row = 0; row < parties.rows.size(); ++row) {
    // A skipped party still uses up its number: if the second of three has no person, the person
    // fields carry 1 and 3.
    if (!found_index || !parties.rows[row][*found_index]) continue;
    const int number = static_cast<int>(row) + 1;
    for (SqlFixed column : columns)
      reply.SetEntry(column.view(), number, ColumnText(parties, row, column.view()));
  }
}

}  // namespace

void WriteSuitParties(MySqlSession& session, FieldList& reply, std::string_view suit_key,
                      PartyListing listing) {
  const bool view = listing == PartyListing::kCaseView;
  const SqlParam key[] = {SqlParam::Text(suit_key)};
  const SqlResult parties = session.Query(PartiesStatement(view), key);
  for (size_t row = 0; row < parties.rows.size(); ++row) {
    const int number = static_cast<int>(row) + 1;
    for (SqlFixed column : kPartyColumns) {
      std::string value = ColumnText(parties, row, column.view());
      if (view && column.view() == "input_od" && value.empty()) value = "0";
      reply.SetEntry(column.view(), number, value);
    }
  }
  // The case view leaves the count out when there are no parties, while the frame data then sends
  // 0.
  if (!view || !parties.rows.empty()) reply.Set("SuitPerCnt", std::to_string(parties.rows.size()));
  // The explicit span gives both branches one type, as the two arrays differ in length.
  const std::span<const SqlFixed> person_columns =
      view ? std::span<const SqlFixed>(kViewPersonColumns) : kFramePersonColumns;
  WriteFoundColumns(reply, parties, "person_found", person_columns);
  if (!view) WriteFoundColumns(reply, parties, "contact_found", kContactColumns);
}

}  // namespace qmx
