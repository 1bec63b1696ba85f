/*
 * Reads the parties of one suit and writes them to the reply as numbered fields, then adds the
 * person, and outside the case view the contact, linked to each party. A party's number is its row
 * position plus one in that single result, and every later lookup reuses it, so the fields of one
 * party stay together.
 */
#include "dbserver/suit_parties.h"

#include <array>
#include <span>
#include <string>

#include "dbserver/user_records.h"

namespace qmx {
namespace {

constexpr std::array<std::string_view, 13> kPartyColumns = {
    "suit_per_key", "input_od",   "req_per",    "req_suit",   "delivery_post",
    "delivery_1",   "delivery_2", "agent_kind", "agent_name", "ref_suit",
    "suit_key",     "per_key",    "work_key"};

// These names, like the contact columns, must differ from kPartyColumns: linked fields go into the
// reply under the same number as the party's own.
constexpr std::array<std::string_view, 2> kViewPersonColumns = {"per_name", "branch_name"};
constexpr std::array<std::string_view, 4> kFramePersonColumns = {"per_name", "branch_name",
                                                                 "per_addr_1", "per_addr_2"};
constexpr std::array<std::string_view, 7> kContactColumns = {
    "work_name",     "work_phone",  "work_fax",  "work_dept",
    "work_position", "work_mobile", "work_email"};

std::string ColumnList(std::span<const std::string_view> columns) {
  std::string list;
  for (std::string_view column : columns) {
    if (!list.empty()) list += ", ";
    list += column;
  }
  return list;
}

// For party n, `columns` of the row of `table` whose `key_column` equals the
// party's `party_key`, numbered n; a party without a key or without such a
// row adds nothing.
void WriteLinkedRows(MySqlSession& session, FieldList& reply, const SqlResult& parties,
                     std::string_view party_key, std::string_view table,
                     std::string_view key_column, std::span<const std::string_view> columns) {
  // Table and column names are joined into the text unescaped, so callers must pass constants;
  // only the key is bound as a parameter.
  const std::string sql = "select " + ColumnList(columns) + " from " + std::string(table) +
                          " where " + std::string(key_column) + " = ?";
  for (size_t row = 0; row < parties.rows.size(); ++row) {
    const std::string key = ColumnText(parties, row, party_key);
    // Skipping keeps the numbering: if the second of three parties has no key, the linked fields
    // carry 1 and 3.
    if (key.empty()) continue;
    const SqlParam params[] = {SqlParam::Text(key)};
    const SqlResult linked = session.Query(sql, params);
    if (linked.rows.empty()) continue;
    const int number = static_cast<int>(row) + 1;
    for (std::string_view column : columns)
      reply.SetEntry(column, number, ColumnText(linked, 0, column));
  }
}

}  // namespace

void WriteSuitParties(MySqlSession& session, FieldList& reply, std::string_view suit_key,
                      PartyListing listing) {
  const bool view = listing == PartyListing::kCaseView;
  const SqlParam key[] = {SqlParam::Text(suit_key)};
  // Only the case view fixes an order; otherwise the numbers follow whatever order the database
  // returns.
  const SqlResult parties = session.Query("select " + ColumnList(kPartyColumns) +
                                              " from tbl_suit_per where suit_key = ?" +
                                              (view ? " order by input_od" : ""),
                                          key);
  for (size_t row = 0; row < parties.rows.size(); ++row) {
    const int number = static_cast<int>(row) + 1;
    for (std::string_view column : kPartyColumns) {
      std::string value = ColumnText(parties, row, column);
      if (view && column == "input_od" && value.empty()) value = "0";
      reply.SetEntry(column, number, value);
    }
  }
  // A case view without parties gets no SuitPerCnt at all, while the other listing gets "0".
  if (!view || !parties.rows.empty()) reply.Set("SuitPerCnt", std::to_string(parties.rows.size()));
  const std::span<const std::string_view> person_columns =
      view ? std::span<const std::string_view>(kViewPersonColumns) : kFramePersonColumns;
  WriteLinkedRows(session, reply, parties, "per_key", "tbl_person", "per_key", person_columns);
  // Each lookup is one query per party with a key: three parties with both keys cost 1 + 3 + 3
  // queries here, but 1 + 3 in the case view.
  if (!view) {
    WriteLinkedRows(session, reply, parties, "work_key", "tbl_per_work", "work_key",
                    kContactColumns);
  }
}

}  // namespace qmx
