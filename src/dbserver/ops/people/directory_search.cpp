/*
 * Turns a search request into one select statement, runs it and adds the entries found to the
 * result. The kind list, the numbered codes and the caller's own condition end up in one where
 * clause, and the contacts are joined only when a code asks for them. The key of the first row
 * then selects the contacts and cases that are appended after the entries.
 */
#include "dbserver/ops/people/directory_search.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "sql/search_conditions.h"

namespace qmx {
namespace {

SqlCondition KindCondition(const DirectorySearch& search, const FieldList& request) {
  return KindListCondition("A." + search.kind_column, request.Get(search.kind_column.view()),
                           search.all_kinds, KindMatch::kEquals);
}

// The statement of the search. Conditions on contacts join the contacts, so
// that all of them hold for the same contact and an entry comes once per
// matching contact.
SqlCondition SearchStatement(const DirectorySearch& search, const FieldList& request,
                             const SqlCondition& also) {
  SqlCondition where = KindCondition(search, request);
  bool contacts = false;
  // A missing or unreadable count becomes 0, which leaves only the kind list and the caller's
  // condition.
  const int64_t count = WholeNumber(request.Get("schCnt")).value_or(0);
  for (int n = 1; n <= count; ++n) {
    const std::string code = request.GetEntry("sch_type", n);
    const std::optional<SqlCondition> condition =
        CodedCondition(search.codes, code, request.GetEntry("sch_text", n));
    if (!condition) throw std::invalid_argument("unknown search code " + code);
    // A contact condition is recognised by its text alone, so a contact column in the code table
    // must carry the "W." alias. Without it the join would be left out.
    contacts = contacts || condition->text.str().starts_with("W.");
    where.And(*condition);
  }
  where.And(also);
  const SqlFixed key = search.key_column;
  SqlText sql = "select A.* from " + search.table + " A";
  if (contacts) sql += " join " + search.cases.contacts.table + " W on W." + key + " = A." + key;
  if (!where.text.empty()) sql += " where " + where.text;
  return {sql, where.params};
}

}  // namespace

void RunDirectorySearch(TDBUse& db, FieldList& reply, const DirectorySearch& search,
                        const FieldList& request, const SqlCondition& also) {
  const SqlCondition statement = SearchStatement(search, request, also);
  db.FillTable(statement.text, statement.params);
  const bool found = db.Table().RowCount() > 0;
  const std::optional<size_t> key = db.Table().FieldIndex(search.key_column.view());
  // Stays empty when no row was found; the reply then still gets this field and the section size,
  // but no contacts or cases.
  const std::string first_key = found && key ? db.Table().GetText(0, *key) : std::string();
  const uint64_t size = db.Result().AppendSection(db.Table());
  reply.Set(search.key_column.view(), first_key);
  reply.Set(search.section, std::to_string(size));
  if (found) AppendContactsAndCases(db, reply, search.cases, first_key);
}

}  // namespace qmx
