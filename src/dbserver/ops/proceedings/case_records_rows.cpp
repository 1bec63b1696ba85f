/*
 * Adds, edits and deletes three kinds of case rows with shared code driven by constant tables.
 * Facts turns the kind into a table, a key column and a column list; add and edit walk that list
 * and read each value through ColumnValue. A column's name therefore serves both as SQL text and
 * as the name of the request field. Names enter the SQL as SqlFixed constants, while request
 * values travel as parameters.
 */
#include "dbserver/ops/proceedings/case_records_rows.h"

#include <span>
#include <string>
#include <vector>

#include "common/day_number.h"
#include "common/packed_lines.h"
#include "sql/dated_insert.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// A column that add and edit write from the request field of its name;
// multi-line texts arrive packed and are stored as lines.
struct RecordColumn {
  SqlFixed name;
  bool lines = false;
};

// What tells one kind from another.
struct RecordKindFacts {
  SqlFixed table;
  SqlFixed key;
  // A view that owns nothing; the arrays below have static storage and outlive it.
  std::span<const RecordColumn> columns;  // besides suit_key, the key and the dates
};

constexpr RecordColumn kProcedureColumns[] = {
    {"proc_date"}, {"c_content", true}, {"l_content", true}, {"j_content", true}};
constexpr RecordColumn kPreparationColumns[] = {
    {"prep_date"}, {"c_content", true}, {"l_content", true}};
constexpr RecordColumn kRelatedCaseColumns[] = {{"rela_suit_key"}, {"note", true}};

constexpr RecordKindFacts kProcedures{"tbl_proc_fixed", "proc_key", kProcedureColumns};
constexpr RecordKindFacts kPreparations{"tbl_prepare_suit", "prep_key", kPreparationColumns};
constexpr RecordKindFacts kRelatedCases{"tbl_relate_suit", "rela_key", kRelatedCaseColumns};

// kRelatedCase leaves the switch so that the final return covers every path. A new kind needs its
// own case here, or its rows would go to tbl_relate_suit.
const RecordKindFacts& Facts(CaseRecordKind kind) {
  switch (kind) {
    case CaseRecordKind::kProcedure:
      return kProcedures;
    case CaseRecordKind::kPreparation:
      return kPreparations;
    case CaseRecordKind::kRelatedCase:
      break;
  }
  return kRelatedCases;
}

SqlParam ColumnValue(const OperationRequest& request, const RecordColumn& column) {
  const std::string value = request.Get(column.name.view());
  return SqlParam::Text(column.lines ? UnpackLines(value) : value);
}

}  // namespace

void AddCaseRecord(TDBUse& db, const OperationRequest& request, CaseRecordKind kind) {
  const RecordKindFacts& facts = Facts(kind);
  DatedInsert row;
  // suit_key and the key stand outside the column list because that list is also what edit
  // rewrites, and an edit changes neither.
  row.Add("suit_key", SqlParam::Text(request.Get("suit_key")));
  row.Add(facts.key, SqlParam::Text(request.Get(facts.key.view())));
  for (const RecordColumn& column : facts.columns)
    row.Add(column.name, ColumnValue(request, column));
  row.Execute(db.Session(), facts.table);
  db.Answer();
}

void EditCaseRecord(TDBUse& db, const OperationRequest& request, CaseRecordKind kind) {
  const RecordKindFacts& facts = Facts(kind);
  SqlText assignments;
  std::vector<SqlParam> params;
  for (const RecordColumn& column : facts.columns) {
    // Each piece ends in a comma because edit_date always follows: a preparation gives "prep_date
    // = ?, c_content = ?, l_content = ?, edit_date = ?".
    assignments += column.name + " = ?, ";
    params.push_back(ColumnValue(request, column));
  }
  // Values are bound by position, so today and the key follow the columns, as their placeholders
  // do.
  params.push_back(SqlParam::Text(TodayText()));
  params.push_back(SqlParam::Text(request.Get(facts.key.view())));
  db.Session().Execute(
      "update " + facts.table + " set " + assignments + "edit_date = ? where " + facts.key + " = ?",
      params);
  db.Answer();
}

void DeleteCaseRecords(TDBUse& db, const OperationRequest& request, CaseRecordKind kind) {
  const RecordKindFacts& facts = Facts(kind);
  // A preparation yields a list of exactly one key, so both request forms share the delete below.
  const std::vector<std::string> keys = DeleteForm(kind) == RequestForm::kKeyLines
                                            ? request.KeyLines()
                                            : std::vector{request.Get(facts.key.view())};
  const SqlCondition listed = InList(facts.key, keys);
  db.Session().Execute("delete from " + facts.table + " where " + listed.text, listed.params);
  db.Answer();
}

}  // namespace qmx
