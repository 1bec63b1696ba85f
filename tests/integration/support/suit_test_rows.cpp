#include "suit_test_rows.h"

#include <gtest/gtest.h>

#include "common/codepage.h"

namespace qmx::testing {

void Seed(PeopleTestDatabase& db, std::string_view table, SeedValues values) {
  std::string columns;
  std::string marks;
  std::vector<SqlParam> params;
  for (const auto& [column, value] : values) {
    columns += (columns.empty() ? "" : ", ") + std::string(column);
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(SqlParam::Text(Ko(value)));
  }
  db.Execute("insert into " + std::string(table) + " (" + columns + ") values (" + marks + ")",
             params);
}

std::string Utf8Field(const FieldList& fields, std::string_view name) {
  return Cp949ToUtf8(fields.Get(name));
}

}  // namespace qmx::testing
