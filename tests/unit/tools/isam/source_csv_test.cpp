/*
 * Checks the import that turns a folder of CSV files into one new store file with a table for
 * each. The tests write files into a temporary folder, run ImportCsvFolder in this process, and
 * read the result back through IsamStore. Content may come in UTF-8, with or without a byte order
 * mark, or in code page 949, and is stored in the latter. An import that fails throws an error
 * naming the cause, and must neither leave a new file nor change one that was there.
 */
#include "tools/isam/source_csv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "sql/isam_store.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class TransferSourceCsvTest : public ::testing::Test {
 protected:
  fs::path Csv() const { return folder_.Path() / "csv"; }
  fs::path Soc() const { return folder_.Path() / "Soc.db"; }
  // Makes the source folder alone; the target must not exist yet, since an import refuses a file
  // that is already there.
  void SetUp() override { fs::create_directory(Csv()); }
  void Write(const std::string& name, const std::string& content) const {
    test::WriteTextFile(Csv() / name, content);
  }
  // The rows of `table` in the new file, each value in code page 949.
  std::vector<std::vector<std::string>> Rows(const SqlText& select) const {
    IsamStore store(Soc(), IsamOpen::kExisting);
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : store.Query(select).rows) {
      std::vector<std::string>& texts = rows.emplace_back();
      for (const auto& value : row) texts.push_back(value.value_or("<null>"));
    }
    return rows;
  }
  // The message of the import's failure; "" when it succeeded.
  std::string Failure() const {
    // Catches just the import's own error, so another exception still fails the test. The empty
    // text on success makes a search for a message fail as well.
    try {
      ImportCsvFolder(Csv(), Soc());
    } catch (const CsvImportError& error) {
      return error.what();
    }
    return "";
  }

  test::TempFolder folder_;
};

TEST_F(TransferSourceCsvTest, ReadsEachEncodingIntoATableNamedAfterItsFile) {
  const std::string name = Ko("홍길동");
  const std::string address = Ko("서울, \"중구\"");
  // Doubled quotes inside a quoted field stand for one, and the comma there does not split it:
  // three fields result.
  Write("TB_UTF8.csv", "id,name,addr\r\n1,홍길동,\"서울, \"\"중구\"\"\"\r\n");
  Write("TB_BOM.csv", "\xEF\xBB\xBFid,name\r\n2," + Cp949ToUtf8(name) + "\r\n");
  // Lines end in a bare LF here, and the line break inside quotes belongs to the value, so the
  // file has 2 rows, not 3.
  Write("TB_CP949.csv", "id,name\n3," + name + "\n4,\"two\nlines\"\n");
  Write("notes.txt", "not a table");

  const std::vector<ImportedTable> tables = ImportCsvFolder(Csv(), Soc());

  // The text file is passed over, and the tables come in the order of their names.
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].name, "TB_BOM");
  EXPECT_EQ(tables[0].rows, 1u);
  EXPECT_EQ(tables[1].name, "TB_CP949");
  EXPECT_EQ(tables[1].rows, 2u);
  EXPECT_EQ(tables[2].name, "TB_UTF8");
  EXPECT_EQ(Rows("select id, name, addr from TB_UTF8"),
            (std::vector<std::vector<std::string>>{{"1", name, address}}));
  EXPECT_EQ(Rows("select id, name from TB_BOM"),
            (std::vector<std::vector<std::string>>{{"2", name}}));
  EXPECT_EQ(Rows("select id, name from TB_CP949 order by rowid"),
            (std::vector<std::vector<std::string>>{{"3", name}, {"4", "two\nlines"}}));
  EXPECT_EQ(fs::status(Soc()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TransferSourceCsvTest, RefusesAnExistingFileAndLeavesItAlone) {
  Write("TB_A.csv", "id\r\n1\r\n");
  test::WriteTextFile(Soc(), "kept");
  EXPECT_NE(Failure().find("exists"), std::string::npos);
  EXPECT_EQ(test::ReadTextFile(Soc()), "kept");
}

TEST_F(TransferSourceCsvTest, AMalformedFileFailsNamingFileAndLineAndLeavesNoFile) {
  const struct {
    std::string content;
    std::string message;
  } kCases[] = {
      {"", "TB_BAD.csv, line 1: no header row"},
      {"a,b\r\n1,2\r\n3\r\n", "TB_BAD.csv, line 3: 1 fields where the header has 2"},
      {"a,b\r\n1,\"2\r\n", "TB_BAD.csv, line 2: a quoted field does not close"},
      {"a,,b\r\n", "TB_BAD.csv, line 1: a column without a name"},
      {"a,A\r\n", "TB_BAD.csv, line 1: the column A stands twice"},
      {"a\r\n1\r\n\xFF\xFF\r\n", "TB_BAD.csv, line 3: a text has no code page 949 form"},
  };
  // A good file stands beside each bad one, so a partial result would have something to leave
  // behind.
  Write("TB_GOOD.csv", "id\r\n1\r\n");
  for (const auto& c : kCases) {
    Write("TB_BAD.csv", c.content);
    // The message after the check is evaluated on failure alone, so a passing case imports once.
    EXPECT_NE(Failure().find(c.message), std::string::npos) << Failure();
    EXPECT_FALSE(fs::exists(Soc())) << c.message;
  }
}

TEST_F(TransferSourceCsvTest, AMissingFolderFails) {
  fs::remove(Csv());
  EXPECT_NE(Failure().find("cannot read the folder"), std::string::npos);
  EXPECT_FALSE(fs::exists(Soc()));
}

}  // namespace
}  // namespace qmx
