/*
 * Turns tab-separated UTF-8 text into a table stream and, where that succeeds, reads the stream
 * back to check columns, rows and cells. The first line names the columns, later ones are rows,
 * and blank lines make none. Text that breaks the format is refused with an UploadTableError.
 */
#include "tools/upload_table.h"

#include <gtest/gtest.h>

#include <string>

#include "common/codepage.h"
#include "common/memory_table.h"
#include "common/memory_table_stream.h"

namespace qmx {
namespace {

TEST(ToolsUploadTable, ColumnsRowsEscapesAndEmptyCells) {
  // Lines may end in CR LF or in LF alone, even within one text.
  const MemoryTable table = ReadMemoryTableStream(UploadTableStream(
      "suitrst_key\trst_kind\trst_data\r\n"
      "\n"
      "l1\t재판기일\tjudg_date=2008-05-07\\njudg_time=14:00\r\n"
      "l2\t\ta\\tb\\\\c\n"));
  ASSERT_EQ(table.FieldCount(), 3u);
  EXPECT_EQ(table.Fields()[1].name, "rst_kind");
  EXPECT_EQ(table.Fields()[2].type, FieldType::kMemo);
  ASSERT_EQ(table.RowCount(), 2u);
  EXPECT_EQ(table.GetText(0, 1), Ko("재판기일"));
  // A line break written as an escape becomes CR LF in the cell.
  EXPECT_EQ(table.GetText(0, 2), "judg_date=2008-05-07\r\njudg_time=14:00");
  EXPECT_TRUE(table.IsNull(1, 1));
  EXPECT_EQ(table.GetText(1, 2), "a\tb\\c");
}

TEST(ToolsUploadTable, RefusesTextThatIsNoTableNamingTheLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "no line names the columns"},
      {"\r\n\n", "no line names the columns"},
      {"a\t\tc\n", "line 1: a column name takes 1 to 254 bytes"},
      {std::string(255, 'n') + "\n", "line 1: a column name takes 1 to 254 bytes"},
      {"a\tb\n1\t2\n\n3\n", "line 4: 1 cells, but the first line names 2 columns"},
      {"a\n1\t2\n", "line 2: 2 cells, but the first line names 1 columns"},
      {"a\nx\\q\n", "line 2: a backslash stands only before t, n, r or another backslash"},
      {"a\nx\\\n", "line 2: a backslash"},
      {"a\n\xFF\n", "line 2 is not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      UploadTableStream(c.text);
      // ADD_FAILURE, unlike FAIL, does not leave the function, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const UploadTableError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace qmx
