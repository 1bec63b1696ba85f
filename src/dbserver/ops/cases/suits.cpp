#include "dbserver/ops/cases/suits.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/day_number.h"
#include "common/field_list.h"
#include "common/number_format.h"
#include "common/packed_lines.h"
#include "dbserver/ops/cases/suit_parties.h"
#include "dbserver/ops/shared/stored_files.h"
#include "sql/dated_insert.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The case columns that add and edit take and the view replies, in the
// view's order.
constexpr SqlFixed kSuitColumns[] = {"suit_key",       "suit_no",     "suit_name",
                                     "suit_num",       "suit_kind",   "suit_kind_detail",
                                     "suit_kind_code", "suit_client", "suit_other",
                                     "suit_status",    "suim_dt",     "nomi",
                                     "lawyer",         "ctrl_loc",    "b_text",
                                     "b_value",        "sn_year",     "sn_gubn",
                                     "sn_num",         "sn_name",     "control_suit",
                                     "cham",           "judge",       "chief",
                                     "court",          "grade",       "price_suit",
                                     "cost_accept",    "write_user",  "view_type",
                                     "view_group",     "memo"};

// Everything that hangs off a case and goes with it, in the order of removal;
// the case files come last, after their stored bytes.
constexpr SqlFixed kSuitTables[] = {"tbl_suits",       "tbl_suit_per",    "tbl_unch_fixed",
                                    "tbl_judg_fixed",  "tbl_proc_fixed",  "tbl_prepare_suit",
                                    "tbl_motion_suit", "tbl_relate_suit", "tbl_view_status",
                                    "tbl_alert_status"};

// The value of `column` from the request as add and edit store it: amounts
// as numbers, the memo unpacked into lines.
SqlParam ColumnValue(const FieldList& request, std::string_view column) {
  if (column == "price_suit" || column == "cost_accept")
    return SqlParam::Integer(AmountValue(request.Get(column)));
  if (column == "memo") return SqlParam::Text(UnpackLines(request.Get(column)));
  return SqlParam::Text(request.Get(column));
}

}  // namespace

void AddSuits(TDBUse& db, const OperationRequest& request) {
  DatedInsert suit;
  for (SqlFixed column : kSuitColumns) suit.Add(column, ColumnValue(request, column.view()));
  suit.Execute(db.Session(), "tbl_suits");
  db.Answer();
}

void EditSuits(TDBUse& db, const OperationRequest& request) {
  SqlText assignments;
  std::vector<SqlParam> params;
  for (SqlFixed column : kSuitColumns) {
    if (column.view() == "suit_key") continue;
    assignments += column + " = ?, ";
    params.push_back(ColumnValue(request, column.view()));
  }
  params.push_back(SqlParam::Text(TodayText()));
  params.push_back(SqlParam::Text(request.Get("suit_key")));
  db.Session().Execute("update tbl_suits set " + assignments + "edit_date = ? where suit_key = ?",
                       params);
  db.Answer();
}

void EditSuitPerson(TDBUse& db, const OperationRequest& request) {
  const SqlParam params[] = {SqlParam::Text(request.Get("suit_client")),
                             SqlParam::Text(request.Get("suit_other")), SqlParam::Text(TodayText()),
                             SqlParam::Text(request.Get("suit_key"))};
  db.Session().Execute(
      "update tbl_suits set suit_client = ?, suit_other = ?, edit_date = ? where suit_key = ?",
      params);
  db.Answer();
}

// A missing case is no error: its columns are left out of the reply.
void ViewSuits(TDBUse& db, const OperationRequest& request) {
  const std::string suit_key = request.Get("suit_key");
  const SqlParam key[] = {SqlParam::Text(suit_key)};
  const SqlResult suit = db.Session().Query("select * from tbl_suits where suit_key = ?", key);
  FieldList reply;
  if (!suit.rows.empty()) {
    WriteColumns(reply, suit, 0, kSuitColumns);
    reply.Set("memo", PackLines(ColumnText(suit, 0, "memo")));
  }
  WriteSuitParties(db.Session(), reply, suit_key, PartyListing::kCaseView);
  db.Answer(reply.Text());
}

// Every line is a case key, also the runner's own lines: those match no case.
void DelSuits(TDBUse& db, const OperationRequest& request) {
  const std::vector<std::string> keys = request.KeyLines();
  const SqlCondition listed = InList("suit_key", keys);
  for (SqlFixed table : kSuitTables)
    db.Session().Execute("delete from " + table + " where " + listed.text, listed.params);
  // One row per file key, so each stored file is deleted once.
  const SqlResult stored = db.Session().Query(
      "select file_key from tbl_files_suit where doc_exist = 'Y' and " + listed.text,
      listed.params);
  for (size_t row = 0; row < stored.rows.size(); ++row)
    DeleteStoredFile(db, ColumnText(stored, row, "file_key"));
  db.Session().Execute("delete from tbl_files_suit where " + listed.text, listed.params);
  db.Answer();
}

void OpenSuits(TDBUse& db, const OperationRequest&) {
  FieldList reply;
  constexpr SqlFixed kTables[] = {"tbl_suits", "tbl_person"};
  for (SqlFixed table : kTables)
    reply.Set(table.view(), std::to_string(db.AppendQuerySection("select * from " + table)));
  db.Answer(reply.Text());
}

}  // namespace qmx
