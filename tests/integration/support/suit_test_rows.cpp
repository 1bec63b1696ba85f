/*
 * Seeds table rows for the case tests and reads reply fields back as UTF-8.
 */
#include "suit_test_rows.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "sql/sql_text.h"

namespace qmx::testing {

void Seed(PeopleTestDatabase& db, std::string_view table, SeedValues values) {
  SqlText columns;
  SqlText marks;
  std::vector<SqlParam> params;
  for (const auto& [column, value] : values) {
    // Names, marks and parameters grow in the same pass, so the nth "?" belongs to the nth column;
    // two pairs give "?, ?".
    if (!columns.empty()) {
      columns += ", ";
      marks += ", ";
    }
    columns += QuoteIdentifier(column);
    marks += "?";
    params.push_back(SqlParam::Text(Ko(value)));
  }
  db.Execute("insert into " + QuoteIdentifier(table) + " (" + columns + ") values (" + marks + ")",
             params);
}

std::string Utf8Field(const FieldList& fields, std::string_view name) {
  return Cp949ToUtf8(fields.Get(name));
}

}  // namespace qmx::testing
