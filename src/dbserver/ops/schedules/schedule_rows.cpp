/*
 * Writes appointments and anniversaries and keeps their announcements in step with the rows. Add
 * and edit first build the announcement, then take their values from ColumnValues, write the row,
 * and store the announcement; delete removes rows and announcements by the same keys. kColumns
 * drives both the column names and the values, so the insert and the update cover the same
 * columns. Each operation answers last, after its statements have run.
 */
#include "dbserver/ops/schedules/schedule_rows.h"

#include <string>
#include <vector>

#include "common/day_number.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "dbserver/ops/schedules/schedule_announcement.h"
#include "dbserver/ops/view_status/view_status_fanout.h"
#include "sql/dated_insert.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// How a request text becomes a column value: unchanged, as packed lines, or as a boolean stored as
// Y or N.
enum class ValueForm { kText, kLines, kYesNo };

// A column that add and edit write from the request field of its name.
struct ScheduleColumn {
  // Serves as both the column name in the SQL and the request field name, so the two must stay
  // equal.
  SqlFixed name;
  ValueForm form = ValueForm::kText;
};

// Besides the key, the date and the write and edit dates.
constexpr ScheduleColumn kColumns[] = {
    {"subject"},
    {"content", ValueForm::kLines},
    {"alram", ValueForm::kYesNo},
    {"alram_date"},
    {"alram_kind"},
    {"alram_start"},
    {"alram_end"},
    {"msg", ValueForm::kYesNo},
    {"msg_time"},
    {"msg_text", ValueForm::kLines},
    {"msg_take"},
    {"msg_send"},
    {"msg_result", ValueForm::kYesNo},
    {"suit_key"},
    {"client_key"},
    {"write_user"},
    {"view_type"},
    {"view_group"},
};

// The column values in the order of kColumns.
std::vector<SqlParam> ColumnValues(const OperationRequest& request, EditedLines lines) {
  std::vector<SqlParam> values;
  for (const ScheduleColumn& column : kColumns) {
    const std::string value = request.Get(column.name.view());
    switch (column.form) {
      case ValueForm::kYesNo:
        values.push_back(SqlParam::YesNo(ParseBooleanText(value)));
        break;
      case ValueForm::kLines:
        values.push_back(
            SqlParam::Text(lines == EditedLines::kUnpacked ? UnpackLines(value) : value));
        break;
      case ValueForm::kText:
        values.push_back(SqlParam::Text(value));
        break;
    }
  }
  return values;
}

}  // namespace

void AddScheduleRow(TDBUse& db, const OperationRequest& request, ScheduleKind kind) {
  const ScheduleKindFacts& facts = Facts(kind);
  // Made first: a reminder refused for its size writes nothing.
  const ViewStatusBatch announcement = ScheduleAnnouncement(request, facts);

  DatedInsert row;
  row.Add(facts.key, SqlParam::Text(request.Get(facts.key.view())));
  row.Add(facts.date, SqlParam::Text(request.Get(facts.date.view())));
  const std::vector<SqlParam> values = ColumnValues(request, EditedLines::kUnpacked);
  // The key and the date were added separately because their names depend on the kind.
  for (size_t i = 0; i < values.size(); ++i) row.Add(kColumns[i].name, values[i]);
  row.Execute(db.Session(), facts.table);
  AddViewStatus(db.Session(), announcement);
  db.Answer();
}

void EditScheduleRow(TDBUse& db, const OperationRequest& request, ScheduleKind kind) {
  const ScheduleKindFacts& facts = Facts(kind);
  // Built before the update, so that a refused reminder leaves both the row and its old
  // announcement untouched.
  const ViewStatusBatch announcement = ScheduleAnnouncement(request, facts);
  const std::string key = request.Get(facts.key.view());

  SqlText assignments = facts.date + " = ?, ";
  // Parameters must follow the placeholders: the date, the 18 values of kColumns, the edit date,
  // then the key for the where clause, 21 in all.
  std::vector<SqlParam> params = {SqlParam::Text(request.Get(facts.date.view()))};
  for (SqlParam& value : ColumnValues(request, facts.edited_lines)) params.push_back(value);
  for (const ScheduleColumn& column : kColumns) assignments += column.name + " = ?, ";
  params.push_back(SqlParam::Text(TodayText()));
  params.push_back(SqlParam::Text(key));
  db.Session().Execute(
      "update " + facts.table + " set " + assignments + "edit_date = ? where " + facts.key + " = ?",
      params);
  const std::string replaced[] = {key};
  // The old announcement must go before the new one is added: both belong to the same row key, so
  // the reverse order would remove the new one too.
  DeleteViewStatusOfItems(db.Session(), replaced);
  AddViewStatus(db.Session(), announcement);
  db.Answer();
}

void DeleteScheduleRows(TDBUse& db, const OperationRequest& request, ScheduleKind kind) {
  const ScheduleKindFacts& facts = Facts(kind);
  const std::vector<std::string> keys = request.KeyLines();
  // The keys are bound as parameters; only the fixed table and column names become part of the
  // statement's text.
  const SqlCondition listed = InList(facts.key, keys);
  db.Session().Execute("delete from " + facts.table + " where " + listed.text, listed.params);
  DeleteViewStatusOfItems(db.Session(), keys);
  db.Answer();
}

}  // namespace qmx
