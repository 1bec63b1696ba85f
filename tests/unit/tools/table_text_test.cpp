/*
 * Renders small memory tables as text and compares the complete output, so one misplaced space
 * fails a test. A table without line breaks gets a single rule under its header; once a cell holds
 * a line break, rules also part the rows. Widths are counted in terminal columns, not bytes.
 */
#include "tools/table_text.h"

#include <gtest/gtest.h>

#include "common/codepage.h"

namespace qmx {
namespace {

TEST(ToolsTableText, ColumnsLineUpByTerminalColumns) {
  MemoryTable table;
  table.AddField("name", FieldType::kText, 20);
  table.AddField("at", FieldType::kTime);
  table.AddField("memo", FieldType::kMemo);
  const size_t kim = table.AppendRow();
  table.SetText(kim, 0, Ko("김민준"));
  // 9:30 is 34,200 seconds, so the cell holds 34,200,005 milliseconds and prints as 09:30:00.005.
  table.SetTime(kim, 1, (9 * 3600 + 30 * 60) * 1000 + 5);
  table.SetText(kim, 2, "a\tb");
  const size_t lee = table.AppendRow();
  table.SetText(lee, 0, "lee");
  EXPECT_EQ(TableText(table),
            "name   | at           | memo\n"
            "-------+--------------+-----\n"
            "김민준 | 09:30:00.005 | a\\tb\n"
            "lee    | NULL         | NULL\n");
}

TEST(ToolsTableText, CellsWithLineBreaksTakeSeveralLinesBetweenRules) {
  MemoryTable table;
  table.AddField("day", FieldType::kText, 10);
  table.AddField("cell", FieldType::kMemo);
  const size_t first = table.AppendRow();
  table.SetText(first, 0, "5/1");
  // The last line is the widest at 9 + 4 = 13 columns, so the rule has 14 dashes with the space
  // after the bar.
  table.SetText(first, 1, Ko("PrType=Day\r\nKind1=Judg\r\nSubject1=변론"));
  const size_t second = table.AppendRow();
  table.SetText(second, 0, "a\rb");  // a lone CR breaks a line too
  table.SetText(second, 1, "PrType=Part");
  EXPECT_EQ(TableText(table),
            "day | cell\n"
            "----+--------------\n"
            "5/1 | PrType=Day\n"
            "    | Kind1=Judg\n"
            "    | Subject1=변론\n"
            "----+--------------\n"
            "a   | PrType=Part\n"
            "b   | \n");
}

}  // namespace
}  // namespace qmx
