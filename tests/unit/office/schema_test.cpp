/*
 * Checks the table definitions of the office database and the SQL that CreateTableStatements makes
 * from them. Some tests compare whole statements as text, while others walk through OfficeTables
 * and check the order of the tables and the rules their columns share. A change to a table
 * definition may therefore need a change to the expected text, the list of names or the count of
 * chk columns here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "office/office_tables.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// Throws on an unknown name, so a mistyped table fails the test at once. The result refers to an
// element of what OfficeTables returns, which therefore has to be a view of lasting tables and not
// a container that ends with this function.
const SchemaTable& TableNamed(std::string_view name) {
  const auto tables = OfficeTables();
  const auto found = std::find_if(tables.begin(), tables.end(), [&](const SchemaTable& table) {
    return table.name.view() == name;
  });
  if (found == tables.end()) throw std::out_of_range(std::string(name));
  return *found;
}

// The statements as the server receives them.
std::vector<std::string> Texts(const std::vector<SqlText>& statements) {
  std::vector<std::string> texts;
  for (const SqlText& statement : statements) texts.push_back(statement.str());
  return texts;
}

TEST(OfficeSchema, StatementsOfATableByteForByte) {
  struct Case {
    std::string_view table;
    std::string_view suffix;
    std::vector<std::string> statements;
  };
  // The suffix joins the table name inside the backquotes, while index names stay without it:
  // suffix _A01 gives tbl_group_user_A01 but still an index called seq. The primary key column
  // gets its own CREATE INDEX besides the PRIMARY KEY clause, and the indexes follow the order of
  // the columns.
  const Case cases[] = {
      {"tbl_files_suit_doc",
       "",
       {"CREATE TABLE `tbl_files_suit_doc` (file_key VARCHAR(80), doc LONGBLOB, "
        "PRIMARY KEY(file_key))",
        "CREATE INDEX file_key ON `tbl_files_suit_doc` (file_key ASC)"}},
      {"tbl_unch_fixed",
       "",
       {"CREATE TABLE `tbl_unch_fixed` (suit_key VARCHAR(80), unch_key VARCHAR(80), "
        "base_date VARCHAR(10), unch_date VARCHAR(10), unch_content VARCHAR(100), "
        "unch_result VARCHAR(100), unch_kind VARCHAR(30), write_date VARCHAR(10), "
        "edit_date VARCHAR(10), chk ENUM('Y','N') DEFAULT 'N', PRIMARY KEY(unch_key))",
        "CREATE INDEX suit_key ON `tbl_unch_fixed` (suit_key ASC)",
        "CREATE INDEX unch_key ON `tbl_unch_fixed` (unch_key ASC)",
        "CREATE INDEX unch_date ON `tbl_unch_fixed` (unch_date ASC)",
        "CREATE INDEX write_date ON `tbl_unch_fixed` (write_date ASC)"}},
      {"tbl_group_user",
       "_A01",
       {"CREATE TABLE `tbl_group_user_A01` (seq INT NOT NULL AUTO_INCREMENT, groupId VARCHAR(80), "
        "userId VARCHAR(80), chkSuit ENUM('Y','N') DEFAULT 'Y', chkSch ENUM('Y','N') DEFAULT 'Y', "
        "chkClient ENUM('Y','N') DEFAULT 'Y', chkAlert ENUM('Y','N') DEFAULT 'Y', "
        "chk ENUM('Y','N') DEFAULT 'N', PRIMARY KEY(seq))",
        "CREATE INDEX seq ON `tbl_group_user_A01` (seq ASC)",
        "CREATE INDEX groupId ON `tbl_group_user_A01` (groupId ASC)",
        "CREATE INDEX userId ON `tbl_group_user_A01` (userId ASC)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(CreateTableStatements(TableNamed(c.table), c.suffix)), c.statements) << c.table;
  }
}

TEST(OfficeSchema, TwentySevenTablesInCreationOrder) {
  // Compared as a sequence, so moving a table fails just as adding or dropping one does.
  const std::vector<std::string_view> expected = {
      "tbl_suits",          "tbl_unch_fixed",  "tbl_judg_fixed",    "tbl_proc_fixed",
      "tbl_prepare_suit",   "tbl_motion_suit", "tbl_relate_suit",   "tbl_files_suit",
      "tbl_files_suit_doc", "tbl_client",      "tbl_client_work",   "tbl_person",
      "tbl_per_work",       "tbl_per_agent",   "tbl_suit_per",      "tbl_schedule",
      "tbl_anniversary",    "tbl_view_status", "tbl_alert_status",  "tbl_user_files",
      "tbl_user_files_doc", "tbl_books",       "tbl_books_suitrst", "tbl_group",
      "tbl_group_user",     "tbl_user_note",   "tbl_user"};
  std::vector<std::string_view> names;
  for (const SchemaTable& table : OfficeTables()) names.push_back(table.name.view());
  EXPECT_EQ(names, expected);
  // Office databases are recognised by tbl_view_status being the last table
  // name, although it is created 18th.
  EXPECT_EQ(*std::max_element(names.begin(), names.end()), "tbl_view_status");
}

TEST(OfficeSchema, RecurringColumnsFollowTheirRules) {
  size_t tables_with_chk = 0;
  for (const SchemaTable& table : OfficeTables()) {
    const std::string_view table_name = table.name.view();
    size_t key_columns = 0;
    std::set<std::string_view> seen;
    for (const SchemaColumn& column : table.columns) {
      const std::string_view name = column.name.view();
      const std::string_view type = column.type.view();
      // The set is new for each table, so a column name may recur across tables but not within
      // one.
      EXPECT_TRUE(seen.insert(name).second) << table_name << "." << name;
      if (column.primary_key) {
        ++key_columns;
        EXPECT_TRUE(column.indexed) << table_name << "." << name;
      }
      // Goes by the ending of the name, so file_key and suit_key are held to this width while key
      // columns such as seq are not.
      if (name.ends_with("_key")) {
        EXPECT_EQ(type, "VARCHAR(80)") << table_name << "." << name;
      }
      if (name == "write_date" || name == "edit_date") {
        EXPECT_EQ(type, "VARCHAR(10)") << table_name << "." << name;
      }
      // Matches the whole name, which leaves out chkSuit and its like. The default is kept as SQL
      // text with its quotes, because it goes into the DEFAULT clause as it stands.
      if (name == "chk") {
        ++tables_with_chk;
        EXPECT_EQ(type, "ENUM('Y','N')") << table_name;
        EXPECT_EQ(column.default_value.view(), "'N'") << table_name;
      }
    }
    // Exactly one key column per table, so neither a missing nor a combined primary key passes.
    EXPECT_EQ(key_columns, 1u) << table_name;
  }
  // Column names are unique within a table, so this counts tables: 24 of the 27 have chk. One
  // without it is tbl_files_suit_doc, whose full statement is spelled out above.
  EXPECT_EQ(tables_with_chk, 24u);
}

TEST(OfficeSchema, SuffixNeedingQuotesStaysOneIdentifier) {
  // A backquote inside the suffix is doubled, so the identifier ends only at the last single one
  // and the rest of the text stays part of the table name. Both the table and the index statement
  // have to do this.
  const std::vector<std::string> statements =
      Texts(CreateTableStatements(TableNamed("tbl_files_suit_doc"), "_x`; DROP TABLE y; -- "));
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0],
            "CREATE TABLE `tbl_files_suit_doc_x``; DROP TABLE y; -- ` (file_key VARCHAR(80), "
            "doc LONGBLOB, PRIMARY KEY(file_key))");
  EXPECT_EQ(statements[1],
            "CREATE INDEX file_key ON `tbl_files_suit_doc_x``; DROP TABLE y; -- ` (file_key ASC)");
}

TEST(OfficeSchema, TableWithoutKeyOrIndexGetsNeitherClause) {
  // The empty default of note gives no DEFAULT clause, while flag gets one. With no key and no
  // index the result is a single statement.
  const SchemaColumn columns[] = {{"note", "TEXT", {}, false, false},
                                  {"flag", "ENUM('Y','N')", "'Y'", false, false}};
  EXPECT_EQ(Texts(CreateTableStatements({"tbl_plain", columns}, "")),
            std::vector<std::string>{
                "CREATE TABLE `tbl_plain` (note TEXT, flag ENUM('Y','N') DEFAULT 'Y')"});
}

}  // namespace
}  // namespace qmx
