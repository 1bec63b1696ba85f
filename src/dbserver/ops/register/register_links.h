// The links between register entries and the proceedings they produced
// (tbl_books_suitrst): the kinds of proceeding a link can name, and the
// writes and removals of linked proceedings. A linked proceeding is written
// by the proceedings' own writes, so that it gets its case summary, its
// view status and its alerts exactly as one added in the case does.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "dbserver/ops/dated_items/dated_item_kinds.h"
#include "sql/mysql_session.h"

namespace qmx {

// The kinds of proceeding a link can name (deadlines, hearings, progress
// entries), each by its view kind as rst_kind; a linked proceeding shows its
// date as the link's rst_date and its subject column as rst_subject.
std::span<const DatedItemKind> LinkKinds();
// The kind that `rst_kind` (code page 949) names; nullptr for any other
// text: such a link is kept, but names no proceeding.
const DatedItemFacts* FindLinkKind(std::string_view rst_kind);

// A link as an upload row or a request names it.
struct RegisterLink {
  std::string suitrst_key;
  std::string rst_key;
  std::string rst_kind;
  std::string rst_data;  // the proceeding's fields as a field list; empty: nothing to write
};

// How uploaded links are written: added with their proceedings, or, for
// links that exist already, changed with theirs.
enum class LinkWrite { kAdd, kAddOrChange };

// For each link with rst_data, in order: the link row of `books_key` and the
// proceeding written from rst_data (a link of another kind gets the row only).
void WriteLinks(MySqlSession& session, const std::string& books_key,
                std::span<const RegisterLink> links, LinkWrite write);

// Removes the proceedings that the links name (by rst_kind and rst_key) with
// their view status and alerts, then refreshes the summaries of every case
// that lost one, so that no case keeps showing a removed hearing, deadline or
// progress entry. The link rows themselves stay for the caller.
void RemoveLinkedProceedings(MySqlSession& session, std::span<const RegisterLink> links);

}  // namespace qmx
