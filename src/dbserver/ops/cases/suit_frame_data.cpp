#include "dbserver/ops/cases/suit_frame_data.h"

#include <optional>
#include <string>

#include "common/codepage.h"
#include "dbserver/ops/cases/suit_client_fields.h"
#include "dbserver/ops/cases/suit_parties.h"
#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

struct FrameSection {
  std::string_view name;
  SqlFixed table;
};

// In the order the clients cut the result file; Rela comes last, rewritten.
constexpr FrameSection kPlainSections[] = {
    {"Judg", "tbl_judg_fixed"}, {"Unch", "tbl_unch_fixed"},   {"Moti", "tbl_motion_suit"},
    {"File", "tbl_files_suit"}, {"Prep", "tbl_prepare_suit"}, {"Proc", "tbl_proc_fixed"},
};

// What the related-case list shows of a related case, in place of the
// stored `data`: its number, its name and both sides.
std::optional<std::string> RelatedCaseText(MySqlSession& session, std::string_view related_key) {
  static const std::string number = Ko("사건번호  :  ");
  static const std::string name = Ko("사 건 명  :  ");
  static const std::string client = Ko("의뢰인  :  ");
  static const std::string other = Ko("상대방  :  ");
  const SqlParam key[] = {SqlParam::Text(related_key)};
  const SqlResult suit = session.Query(
      "select suit_num, suit_name, suit_client, suit_other from tbl_suits where suit_key = ?", key);
  if (suit.rows.empty()) return std::nullopt;
  return number + ColumnText(suit, 0, "suit_num") + "\r\n" + name +
         ColumnText(suit, 0, "suit_name") + "\r\n" + client + ColumnText(suit, 0, "suit_client") +
         "  " + other + ColumnText(suit, 0, "suit_other");
}

// The related cases of the case, each row's `data` replaced in the memory
// table only when its related case exists.
uint64_t AppendRelatedCases(TDBUse& db, std::string_view suit_key) {
  const SqlParam key[] = {SqlParam::Text(suit_key)};
  db.FillTable("select * from tbl_relate_suit where suit_key = ?", key);
  MemoryTable& table = db.Table();
  const std::optional<size_t> related = table.FieldIndex("rela_suit_key");
  const std::optional<size_t> data = table.FieldIndex("data");
  for (size_t row = 0; related && data && row < table.RowCount(); ++row) {
    if (table.IsNull(row, *related)) continue;
    const std::optional<std::string> text =
        RelatedCaseText(db.Session(), table.GetText(row, *related));
    if (text) table.SetText(row, *data, *text);
  }
  return db.Result().AppendSection(table);
}

}  // namespace

void WriteSuitFrameData(TDBUse& db, FieldList& reply, std::string_view suit_key,
                        std::string_view cl_key, std::string_view work_key) {
  const SqlParam key[] = {SqlParam::Text(suit_key)};
  for (const FrameSection& section : kPlainSections) {
    const uint64_t size =
        db.AppendQuerySection("select * from " + section.table + " where suit_key = ?", key);
    reply.Set(section.name, std::to_string(size));
  }
  reply.Set("Rela", std::to_string(AppendRelatedCases(db, suit_key)));
  if (!cl_key.empty()) WriteSuitClientFields(db.Session(), reply, cl_key, work_key);
  reply.Set("suit_key", suit_key);
  WriteSuitParties(db.Session(), reply, suit_key, PartyListing::kFrameData);
}

}  // namespace qmx
