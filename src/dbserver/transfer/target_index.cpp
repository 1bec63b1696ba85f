/*
 * Answers from memory whether the target already holds a row, and which contact, agent or hearing
 * date came first. Load fills the sets and maps through the same Add methods that the transfer's
 * steps call for new rows, so loaded and newly written keys are folded alike. Each look-up folds
 * its argument the same way before it searches. The maps keep the first entry of a key, and later
 * ones leave it unchanged.
 */
#include "dbserver/transfer/target_index.h"

#include <functional>
#include <utility>
#include <vector>

namespace qmx {
namespace {

// A key as the collation sees it.
std::string Folded(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Trailing spaces are gone by now, so "AB1 " and "ab1" both end up as "ab1"; leading and inner
  // spaces stay and still tell keys apart.
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Several columns as one key; no text holds the separator.
std::string Folded(std::initializer_list<std::string_view> parts) {
  // Each part is folded on its own, so trailing spaces inside the joined key vanish too. The
  // separator keeps the borders: without it, ("ab", "c") and ("a", "bc") would both give "abc".
  std::string key;
  for (std::string_view part : parts) {
    key += Folded(part);
    key += '\0';
  }
  return key;
}

using RowTexts = std::vector<std::string_view>;

// Hands each row of a query to `take` as texts, "" for null, without holding
// the whole result.
class RowHandler : public SqlRowSink {
 public:
  explicit RowHandler(std::function<void(const RowTexts&)> take) : take_(std::move(take)) {}
  // Row writes into texts_ by index, so it relies on this call having sized the vector first.
  void Columns(const std::vector<SqlColumn>& columns) override { texts_.resize(columns.size()); }
  void Row(SqlRow row) override {
    // The same vector serves every row, and its views are overwritten by the next one; `take` must
    // copy what it wants to keep, as the Add methods do.
    for (size_t i = 0; i < row.size(); ++i) texts_[i] = row[i].value_or("");
    take_(texts_);
  }

 private:
  std::function<void(const RowTexts&)> take_;
  RowTexts texts_;
};

void ForEachRow(MySqlSession& session, const SqlText& sql,
                std::function<void(const RowTexts&)> take) {
  RowHandler handler(std::move(take));
  session.Query(sql, {}, handler);
}

}  // namespace

void TargetIndex::Load(MySqlSession& session) {
  ForEachRow(session, "select per_key from tbl_person",
             [&](const RowTexts& r) { AddPerson(r[0]); });
  ForEachRow(session, "select per_key, work_key from tbl_per_work",
             [&](const RowTexts& r) { AddContact(r[0], r[1]); });
  // A null name or number matches no look-up.
  ForEachRow(session,
             "select agent_name, agent_num, agent_key from tbl_per_agent "
             "where agent_name is not null and agent_num is not null",
             [&](const RowTexts& r) { AddAgent(r[0], r[1], r[2]); });
  ForEachRow(session, "select suit_key, suit_name from tbl_suits",
             [&](const RowTexts& r) { AddCase(r[0], r[1]); });
  // The column order must match the identity that TransferHearings builds: case, date, time, kind,
  // place, content, result. With two columns swapped here, a hearing carried over before would not
  // be recognised and would be written again.
  ForEachRow(session,
             "select suit_key, judg_date, judg_time, judg_kind, judg_place, judg_content, "
             "judg_result from tbl_judg_fixed",
             [&](const RowTexts& r) {
               AddHearing({r[0], r[1], r[2], r[3], r[4], r[5], r[6]}, r[1]);
             });
  // Same order as the identity in TransferCaseDocuments: case, date, name, content.
  ForEachRow(session, "select suit_key, file_date, doc_name, doc_content from tbl_files_suit",
             [&](const RowTexts& r) {
               AddDocument({r[0], r[1], r[2], r[3]});
             });
  ForEachRow(session, "select suit_key, rela_suit_key from tbl_relate_suit",
             [&](const RowTexts& r) { AddRelation(r[0], r[1]); });
  ForEachRow(session, "select cl_key from tbl_client", [&](const RowTexts& r) { AddClient(r[0]); });
}

bool TargetIndex::HasPerson(std::string_view per_key) const {
  return persons_.contains(Folded(per_key));
}

void TargetIndex::AddPerson(std::string_view per_key) {
  persons_.insert(Folded(per_key));
}

std::string TargetIndex::FirstContact(std::string_view per_key) const {
  const auto found = first_contacts_.find(Folded(per_key));
  return found == first_contacts_.end() ? std::string() : found->second;
}

void TargetIndex::AddContact(std::string_view per_key, std::string_view work_key) {
  // try_emplace leaves an existing entry alone, which is what makes this the first contact rather
  // than the last.
  first_contacts_.try_emplace(Folded(per_key), work_key);
}

std::optional<std::string> TargetIndex::FindAgent(std::string_view name,
                                                  std::string_view number) const {
  const auto found = agents_.find(Folded({name, number}));
  if (found == agents_.end()) return std::nullopt;
  return found->second;
}

void TargetIndex::AddAgent(std::string_view name, std::string_view number,
                           std::string_view agent_key) {
  agents_.try_emplace(Folded({name, number}), agent_key);
}

bool TargetIndex::HasCase(std::string_view suit_key) const {
  return cases_.contains(Folded(suit_key));
}

bool TargetIndex::CaseHasName(std::string_view suit_key) const {
  const auto found = cases_.find(Folded(suit_key));
  // False both for an unknown case and for a known one without a name, so a caller need not ask
  // HasCase first.
  return found != cases_.end() && found->second;
}

void TargetIndex::AddCase(std::string_view suit_key, std::string_view suit_name) {
  // The name flag is settled by the first entry of a key; adding the case again with a name does
  // not turn it to true.
  cases_.try_emplace(Folded(suit_key), !suit_name.empty());
}

bool TargetIndex::HasHearing(std::initializer_list<std::string_view> identity) const {
  return hearings_.contains(Folded(identity));
}

std::string TargetIndex::AddHearing(std::initializer_list<std::string_view> identity,
                                    std::string_view judg_date) {
  hearings_.insert(Folded(identity));
  // Keyed by the case alone, which is the first part of `identity`, so the list must not be empty.
  // First means first added, not earliest: after "20240510" and then "20240301" for one case, both
  // calls return "20240510".
  return first_hearing_dates_.try_emplace(Folded(*identity.begin()), judg_date).first->second;
}

bool TargetIndex::HasDocument(std::initializer_list<std::string_view> identity) const {
  return documents_.contains(Folded(identity));
}

void TargetIndex::AddDocument(std::initializer_list<std::string_view> identity) {
  documents_.insert(Folded(identity));
}

bool TargetIndex::HasRelation(std::string_view suit_key, std::string_view rela_suit_key) const {
  return relations_.contains(Folded({suit_key, rela_suit_key}));
}

void TargetIndex::AddRelation(std::string_view suit_key, std::string_view rela_suit_key) {
  relations_.insert(Folded({suit_key, rela_suit_key}));
}

bool TargetIndex::HasClient(std::string_view cl_key) const {
  return clients_.contains(Folded(cl_key));
}

void TargetIndex::AddClient(std::string_view cl_key) {
  clients_.insert(Folded(cl_key));
}

}  // namespace qmx
