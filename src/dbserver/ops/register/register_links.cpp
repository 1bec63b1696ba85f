/*
 * Keeps the link rows of register entries and passes the proceedings behind them on to the shared
 * writes and deletions of dated items. The text in rst_kind, compared in code page 949, selects
 * the kind of proceeding. The link row is written before its proceeding, and one existence check
 * decides for both whether they are added or changed.
 */
#include "dbserver/ops/register/register_links.h"

#include <array>
#include <vector>

#include "common/codepage.h"
#include "dbserver/ops/dated_items/dated_items.h"

namespace qmx {
namespace {

// FindLinkKind's names follow this order by index, and the printed list numbers its joined tables
// by it.
constexpr DatedItemKind kLinkKinds[] = {DatedItemKind::kDeadline, DatedItemKind::kHearing,
                                        DatedItemKind::kProgressEntry};

bool LinkExists(MySqlSession& session, const std::string& suitrst_key) {
  const SqlParam key[] = {SqlParam::Text(suitrst_key)};
  return !session.Query("select 1 from tbl_books_suitrst where suitrst_key = ?", key).rows.empty();
}

void InsertLink(MySqlSession& session, const std::string& books_key, const RegisterLink& link) {
  const SqlParam params[] = {SqlParam::Text(link.suitrst_key), SqlParam::Text(books_key),
                             SqlParam::Text(link.rst_key), SqlParam::Text(link.rst_kind)};
  session.Execute(
      "insert into tbl_books_suitrst (suitrst_key, books_key, rst_key, rst_kind) "
      "values (?, ?, ?, ?)",
      params);
}

// Found by suitrst_key alone, so a link held by another entry moves to books_key.
void UpdateLink(MySqlSession& session, const std::string& books_key, const RegisterLink& link) {
  const SqlParam params[] = {SqlParam::Text(books_key), SqlParam::Text(link.rst_key),
                             SqlParam::Text(link.rst_kind), SqlParam::Text(link.suitrst_key)};
  session.Execute(
      "update tbl_books_suitrst set books_key = ?, rst_key = ?, rst_kind = ? "
      "where suitrst_key = ?",
      params);
}

}  // namespace

std::span<const DatedItemKind> LinkKinds() {
  return kLinkKinds;
}

const DatedItemFacts* FindLinkKind(std::string_view rst_kind) {
  // Converted once, on the first call; names[i] belongs to kLinkKinds[i].
  static const std::array<std::string, std::size(kLinkKinds)> names = [] {
    std::array<std::string, std::size(kLinkKinds)> cp949;
    for (size_t i = 0; i < cp949.size(); ++i) cp949[i] = Ko(Facts(kLinkKinds[i]).view_kind);
    return cp949;
  }();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == rst_kind) return &Facts(kLinkKinds[i]);
  }
  return nullptr;
}

void WriteLinks(MySqlSession& session, const std::string& books_key,
                std::span<const RegisterLink> links, LinkWrite write) {
  for (const RegisterLink& link : links) {
    // Skips the link row too, not just the proceeding.
    if (link.rst_data.empty()) continue;
    // Settled before the insert, after which the link would be found; the same answer then picks
    // WriteItemChange or WriteNewItem. Under kAdd no query is made.
    const bool exists = write == LinkWrite::kAddOrChange && LinkExists(session, link.suitrst_key);
    if (exists) {
      UpdateLink(session, books_key, link);
    } else {
      InsertLink(session, books_key, link);
    }
    const DatedItemFacts* kind = FindLinkKind(link.rst_kind);
    if (kind == nullptr) continue;
    const FieldList fields = FieldList::FromText(link.rst_data);
    if (exists) {
      WriteItemChange(session, kind->kind, fields);
    } else {
      WriteNewItem(session, kind->kind, fields);
    }
  }
}

void RemoveLinkedProceedings(MySqlSession& session, std::span<const RegisterLink> links) {
  // One deletion per kind: two hearing links and one progress link give key lists of 0, 2 and 1.
  // Links of another kind match none and are passed over.
  for (DatedItemKind kind : kLinkKinds) {
    const std::string rst_kind = Ko(Facts(kind).view_kind);
    std::vector<std::string> keys;
    for (const RegisterLink& link : links) {
      if (link.rst_kind == rst_kind) keys.push_back(link.rst_key);
    }
    DeleteItemsOfAnyCase(session, kind, keys);
  }
}

}  // namespace qmx
