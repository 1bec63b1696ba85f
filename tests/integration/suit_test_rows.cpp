/*
 * Moves test data between UTF-8 and the code page 949 bytes of the database and its replies. Seed
 * writes one row per call before a request; afterwards ReplySections splits a reply's file into
 * tables, from which ColumnTexts takes readable values. The field helpers do the same for a
 * reply's text lines.
 */
#include "suit_test_rows.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/memory_table_stream.h"
#include "common/result_sections.h"

namespace qmx::testing {

void Seed(PeopleTestDatabase& db, std::string_view table, SeedValues values) {
  std::string columns;
  std::string marks;
  std::vector<SqlParam> params;
  // The pairs (a, 1) and (b, 2) build "(a, b) values (?, ?)". Table and column names enter the SQL
  // as they stand; values are bound, as text whatever the column's type.
  for (const auto& [column, value] : values) {
    columns += (columns.empty() ? "" : ", ") + std::string(column);
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(SqlParam::Text(Ko(value)));
  }
  db.Execute("insert into " + std::string(table) + " (" + columns + ") values (" + marks + ")",
             params);
}

std::map<std::string, MemoryTable> ReplySections(const DbReply& reply,
                                                 std::span<const std::string_view> names) {
  std::map<std::string, MemoryTable> tables;
  const std::vector<SectionSize> sizes = SectionSizesInReply(reply.ReplyText(), names);
  EXPECT_EQ(sizes.size(), names.size()) << reply.line;
  // A wrong number of sizes above does not stop the cutting. Should two sections share a name,
  // emplace keeps the first.
  for (const ResultSection& section : CutResultSections(reply.file, sizes))
    tables.emplace(section.name, ReadMemoryTableStream(section.bytes));
  return tables;
}

std::vector<std::string> ColumnTexts(const MemoryTable& table, std::string_view column) {
  std::vector<std::string> values;
  const std::optional<size_t> field = table.FieldIndex(column);
  EXPECT_TRUE(field.has_value()) << column;
  // The missing column is already recorded as a failure; the early return avoids reading through
  // an empty optional.
  if (!field) return values;
  for (size_t row = 0; row < table.RowCount(); ++row)
    values.push_back(Cp949ToUtf8(table.GetText(row, *field)));
  return values;
}

std::vector<std::string> FieldNames(const FieldList& fields) {
  std::vector<std::string> names;
  // A line without '=' is taken whole, since find then returns npos.
  for (const std::string& line : fields.Lines()) names.push_back(line.substr(0, line.find('=')));
  return names;
}

std::string Utf8Field(const FieldList& fields, std::string_view name) {
  return Cp949ToUtf8(fields.Get(name));
}

}  // namespace qmx::testing
