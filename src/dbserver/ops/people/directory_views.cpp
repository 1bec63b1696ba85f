/*
 * Reads address-book entries for display in two ways. Single rows, a person or one contact, are
 * written as named fields into the reply; lists, such as representatives, contacts and cases, are
 * appended to the result as sections, with only their size in the reply. The table and key names
 * come from the caller's ContactOwner or DirectoryCases, so one function serves both persons and
 * clients.
 */
#include "dbserver/ops/people/directory_views.h"

#include <array>
#include <string>

#include "sql/result_columns.h"

namespace qmx {
namespace {

// This list is passed for both name lists of WriteColumns, so the reply fields carry the column
// names and renaming an entry here changes both.
constexpr std::array<std::string_view, 19> kPersonColumns = {
    "per_key",       "per_kind",    "per_name",    "per_num",     "per_addr_1",
    "per_addr_2",    "per_post",    "branch_name", "branch_kind", "branch_addr_1",
    "branch_addr_2", "branch_post", "tax_name",    "tax_owner",   "tax_num",
    "tax_status",    "tax_item",    "tax_addr_1",  "tax_addr_2"};

constexpr std::array<std::string_view, 13> kContactColumns = {
    "work_key",    "work_name",   "work_phone", "work_fax",      "work_post",
    "work_addr_1", "work_addr_2", "work_dept",  "work_position", "home_phone",
    "work_mobile", "work_email",  "work_homep"};

// The rows go to the result held by db, while the reply gets only the size under `name`; the two
// have to be sent together.
void AppendSection(TDBUse& db, FieldList& reply, std::string_view name, const SqlText& sql,
                   std::span<const SqlParam> params) {
  reply.Set(name, std::to_string(db.AppendQuerySection(sql, params)));
}

}  // namespace

bool WritePersonFields(MySqlSession& session, FieldList& reply, std::string_view per_key) {
  const SqlParam person[] = {SqlParam::Text(per_key)};
  const SqlResult row = session.Query("select * from tbl_person where per_key = ?", person);
  if (row.rows.empty()) return false;
  WriteColumns(reply, row, 0, kPersonColumns, kPersonColumns);
  return true;
}

void WriteContactFields(MySqlSession& session, FieldList& reply, const ContactOwner& owner,
                        std::string_view owner_key, std::string_view work_key) {
  if (work_key.empty()) return;
  const SqlParam keys[] = {SqlParam::Text(owner_key), SqlParam::Text(work_key)};
  // Table and column names are put into the text, the keys are bound. For kClientContacts it reads
  // "select * from tbl_client_work where cl_key = ? and work_key = ?", so the contact key of
  // another entry finds no row.
  const SqlResult row = session.Query(
      "select * from " + owner.table + " where " + owner.key_column + " = ? and work_key = ?",
      keys);
  if (!row.rows.empty()) WriteColumns(reply, row, 0, kContactColumns, kContactColumns);
}

void AppendRepresentativeSections(TDBUse& db, FieldList& reply, std::string_view per_key) {
  // The group is both the stored agent_kind and the reply name, and must match the groups that
  // person_records.cpp writes. A group without rows still gets its section and its size.
  for (std::string_view group : {"per", "branch"}) {
    const SqlParam params[] = {SqlParam::Text(per_key), SqlParam::Text(group)};
    AppendSection(db, reply, group,
                  "select * from tbl_per_agent where per_key = ? and agent_kind = ?", params);
  }
}

void AppendContactsAndCases(TDBUse& db, FieldList& reply, const DirectoryCases& directory,
                            std::string_view entry_key) {
  const SqlParam entry[] = {SqlParam::Text(entry_key)};
  AppendSection(db, reply, "Work",
                "select * from " + directory.contacts.table + " where " +
                    directory.contacts.key_column + " = ?",
                entry);
  // The reply holds a size but no position, so swapping these two calls would also swap the
  // sections in the result.
  AppendSection(db, reply, "Suits", directory.cases_of_entry, entry);
}

void AppendCasesOfContact(TDBUse& db, FieldList& reply, const DirectoryCases& directory,
                          std::string_view work_key) {
  const SqlParam contact[] = {SqlParam::Text(work_key)};
  AppendSection(db, reply, "Suits", directory.cases_of_contact, contact);
}

}  // namespace qmx
