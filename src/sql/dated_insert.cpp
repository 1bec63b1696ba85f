#include "sql/dated_insert.h"

#include <utility>

#include "common/day_number.h"

namespace qmx {

void DatedInsert::Add(SqlFixed column, SqlParam value) {
  // The trailing comma is wanted: Execute appends the two date columns directly after it.
  columns_ += column + ", ";
  marks_ += "?, ";
  values_.push_back(std::move(value));
}

uint64_t DatedInsert::Execute(MySqlSession& session, SqlFixed table) const {
  std::vector<SqlParam> values = values_;
  // Read once, so that both dates agree even if midnight passes between them.
  const std::string today = TodayText();
  values.push_back(SqlParam::Text(today));
  values.push_back(SqlParam::Text(today));
  return session.Execute("insert into " + table + " (" + columns_ +
                             "write_date, edit_date) values (" + marks_ + "?, ?)",
                         values);
}

}  // namespace qmx
