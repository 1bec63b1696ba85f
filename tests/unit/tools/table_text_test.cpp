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

}  // namespace
}  // namespace qmx
