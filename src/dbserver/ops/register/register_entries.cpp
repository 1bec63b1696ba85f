/*
 * Writes and removes register entries together with their links and the proceedings behind those
 * links. Add and change take the uploaded links first, write the entry's own row from a shared
 * column list, and leave links and proceedings to WriteLinks; a change removes the links named in
 * the request before that. A removal must read the links before it deletes their rows, since only
 * those rows tell which proceedings belong to the entries.
 */
#include "dbserver/ops/register/register_entries.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/day_number.h"
#include "common/field_list.h"
#include "common/number_format.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "dbserver/ops/register/register_links.h"
#include "dbserver/ops/register/register_upload.h"
#include "sql/dated_insert.h"
#include "sql/keyed_deletes.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The entry's columns that add and change take from the request, in the
// order of the statements.
constexpr SqlFixed kEntryColumns[] = {"books_date", "act_date", "kind",    "kind_doc", "method",
                                      "organ",      "subject",  "content", "suit_key"};

// The register keeps an added entry's multi-line content as the client sends
// it and a changed entry's unpacked, the reverse of the case records; the
// register's clients read each form where they put it, so both stay.
enum class Content { kAsReceived, kUnpacked };

// Value i belongs to kEntryColumns[i]; the insert and the update both pair them by position. Only
// content is ever unpacked.
std::vector<SqlParam> EntryValues(const FieldList& request, Content content) {
  std::vector<SqlParam> values;
  for (SqlFixed column : kEntryColumns) {
    const std::string value = request.Get(column.view());
    const bool unpack = column.view() == "content" && content == Content::kUnpacked;
    values.push_back(SqlParam::Text(unpack ? UnpackLines(value) : value));
  }
  return values;
}

// The links that the request names for removal.
std::vector<RegisterLink> RemovedLinks(const OperationRequest& request) {
  std::vector<RegisterLink> links;
  const int64_t count = WholeNumber(request.Get("nCnt")).value_or(0);
  // Numbered from 1: an nCnt of 2 reads suitrst_key1, rst_key1 and rst_kind1, then the same three
  // with 2. A count that is no number gives an empty list, and nothing is removed.
  for (int n = 1; n <= count; ++n) {
    links.push_back({.suitrst_key = request.GetEntry("suitrst_key", n),
                     .rst_key = request.GetEntry("rst_key", n),
                     .rst_kind = request.GetEntry("rst_kind", n),
                     .rst_data = {}});
  }
  return links;
}

// The name before the first '=' decides, in any case of letters: "chkall=1" matches, while a line
// without '=' is taken for an entry key.
bool IsChkAllLine(std::string_view line) {
  const size_t equals = line.find('=');
  return equals != std::string_view::npos &&
         EqualsIgnoreAsciiCase(line.substr(0, equals), "ChkAll");
}

// The links of the entries, as far as they name a proceeding.
std::vector<RegisterLink> LinksOfEntries(MySqlSession& session,
                                         const std::vector<std::string>& books_keys) {
  // Links whose kind names no proceeding are returned too; RemoveLinkedProceedings passes over
  // them. suitrst_key stays empty because that function reads only rst_kind and rst_key.
  const SqlCondition listed = InList("books_key", books_keys);
  const SqlResult rows = session.Query(
      "select rst_key, rst_kind from tbl_books_suitrst where " + listed.text, listed.params);
  std::vector<RegisterLink> links;
  for (size_t row = 0; row < rows.rows.size(); ++row) {
    links.push_back({.suitrst_key = {},
                     .rst_key = ColumnText(rows, row, "rst_key"),
                     .rst_kind = ColumnText(rows, row, "rst_kind"),
                     .rst_data = {}});
  }
  return links;
}

}  // namespace

void AddBooks(TDBUse& db, const OperationRequest& request) {
  const std::vector<RegisterLink> links = TakeLinkUpload(db);
  const std::string books_key = request.Get("books_key");
  DatedInsert entry;
  entry.Add("books_key", SqlParam::Text(books_key));
  const std::vector<SqlParam> values = EntryValues(request, Content::kAsReceived);
  for (size_t i = 0; i < values.size(); ++i) entry.Add(kEntryColumns[i], values[i]);
  entry.Execute(db.Session(), "tbl_books");
  // kAdd inserts the links without looking whether they exist, so their keys must be new.
  WriteLinks(db.Session(), books_key, links, LinkWrite::kAdd);
  db.Answer();
}

void EditBooks(TDBUse& db, const OperationRequest& request) {
  const std::vector<RegisterLink> links = TakeLinkUpload(db);
  const std::vector<RegisterLink> removed = RemovedLinks(request);
  const std::string books_key = request.Get("books_key");
  SqlText assignments;
  // The trailing ", " lets edit_date close the list. The 11 placeholders are the 9 columns,
  // edit_date and books_key, and params follows the same order.
  for (SqlFixed column : kEntryColumns) assignments += column + " = ?, ";
  std::vector<SqlParam> params = EntryValues(request, Content::kUnpacked);
  params.push_back(SqlParam::Text(TodayText()));
  params.push_back(SqlParam::Text(books_key));
  db.Session().Execute("update tbl_books set " + assignments + "edit_date = ? where books_key = ?",
                       params);

  // The proceedings are found from the request's own list, so the link rows can go first.
  if (!removed.empty()) {
    std::vector<std::string> link_keys;
    for (const RegisterLink& link : removed) link_keys.push_back(link.suitrst_key);
    DeleteListedRows(db.Session(), link_keys, "tbl_books_suitrst", "suitrst_key");
    RemoveLinkedProceedings(db.Session(), removed);
  }
  // After the removals, so that a link both removed and uploaded is no longer found and is
  // inserted anew with a new proceeding.
  WriteLinks(db.Session(), books_key, links, LinkWrite::kAddOrChange);
  db.Answer();
}

void DelBooks(TDBUse& db, const OperationRequest& request) {
  std::vector<std::string> keys;
  // The key lines also hold the ChkAll line, which must not be passed on as an entry key.
  for (std::string& line : request.KeyLines()) {
    if (!IsChkAllLine(line)) keys.push_back(std::move(line));
  }
  // Has to come before the deletions below, because LinksOfEntries reads the rows of
  // tbl_books_suitrst. Without ChkAll the proceedings stay in their cases and only the links to
  // them go.
  if (ParseBooleanText(request.Get("ChkAll")))
    RemoveLinkedProceedings(db.Session(), LinksOfEntries(db.Session(), keys));
  DeleteListedRows(db.Session(), keys, "tbl_books", "books_key");
  DeleteListedRows(db.Session(), keys, "tbl_books_suitrst", "books_key");
  db.Answer();
}

}  // namespace qmx
