// The printed case list through DsQMX over TCP: one row per case with its
// figures, its next fixed date and the first party of each side, sorted by a
// column of the list.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "people_test_database.h"
#include "suit_test_rows.h"

namespace qmx::testing {
namespace {

// The columns of the list with their widths; 0 for multi-line texts.
const std::vector<std::pair<std::string, int32_t>> kColumns = {
    {"suit_no", 50},  {"suit_name", 100},   {"suit_num", 100},   {"cham", 50},
    {"b_value", 50},  {"suit_kind", 40},    {"cost_accept", 20}, {"butax", 20},
    {"sumprice", 20}, {"suim_dt", 10},      {"fixed_date", 0},   {"memo", 0},
    {"cl_name", 130}, {"cl_num", 14},       {"cl_addr", 200},    {"cl_owner", 50},
    {"cl_phone", 50}, {"suit_client", 100}, {"suit_other", 100}, {"ot_name", 130},
    {"ot_num", 14},   {"ot_addr", 200},     {"ot_owner", 50},    {"ot_phone", 50},
};

using Row = std::vector<std::string>;

// Each test seeds its own cases, calls PrSuitsList through Print and reads the table from the
// reply's file with Rows. The cells of a Row follow kColumns, so the fixed indexes in the tests
// depend on that order: 0 is suit_no, 5 to 8 are suit_kind to sumprice, 12 is cl_name and 13 is
// cl_num. Inserting a column means adjusting them.
class SuitsPrintListTest : public ::testing::Test {
 protected:
  // The keys travel in one suit_key field, separated by "%"; the tests pass them with and without
  // a closing "%". The five heading values are fixed because only the first test looks at them.
  DbReply Print(const std::string& keys, const std::string& sort_field = "",
                const std::string& sort_option = "") {
    FieldList fields;
    fields.Set("suit_key", keys);
    fields.Set("SortField", sort_field);
    fields.Set("SortOption", sort_option);
    fields.Set("firm", Ko("법무법인 정의"));
    fields.Set("owner", Ko("대표"));
    fields.Set("tnum", "02-123-4567");
    fields.Set("nyear", "2024");
    fields.Set("year", "24");
    return db_.Call("PrSuitsList", fields);
  }

  // The list's rows in UTF-8, from the result file's only section.
  static std::vector<Row> Rows(const DbReply& reply) {
    const MemoryTable table = ReadMemoryTableStream(reply.file);
    // The table is read column by column and turned into rows, so the rows are created first and
    // each column appends one cell to each. This relies on ColumnTexts giving one value per row.
    std::vector<Row> rows(table.RowCount());
    for (const auto& [column, width] : kColumns) {
      const std::vector<std::string> values = ColumnTexts(table, column);
      for (size_t row = 0; row < values.size(); ++row) rows[row].push_back(values[row]);
    }
    return rows;
  }

  // Cases without parties, for the figures.
  void SeedPlainCase(const std::string& key, const std::string& no, const char* kind,
                     const char* detail, const char* fee) {
    // Name, dates and sides are left out, and no party rows are added, so the tests using this can
    // look at the figures and the order alone.
    Seed(db_, "tbl_suits",
         {{"suit_key", key},
          {"suit_no", no},
          {"suit_kind", kind},
          {"suit_kind_detail", detail},
          {"cost_accept", fee}});
  }

  PeopleTestDatabase db_{"qmx_suits_print"};
};

// p1: two client parties (the lower position counts), an opposing party
// without a chosen contact, and a party concerned that is not listed.
// p2: no parties at all. p3: only a party concerned, so not listed.
TEST_F(SuitsPrintListTest, RowsShowFiguresDatesAndTheFirstPartyOfEachSide) {
  // b_value is empty, so the list is expected to print control_suit in that column. Of the two
  // dates only judg_date lies ahead, so it becomes the fixed date, labelled as a hearing.
  Seed(db_, "tbl_suits",
       {{"suit_key", "p1"},
        {"suit_no", "010"},
        {"suit_name", "대여금"},
        {"suit_num", "2024가합1"},
        {"cham", "제1부"},
        {"b_value", ""},
        {"control_suit", "중앙지법"},
        {"suit_kind", "민사"},
        {"suit_kind_detail", "본안사건"},
        {"cost_accept", "1234567"},
        {"suim_dt", "2024-03-05"},
        {"unch_date", "2000-01-01"},
        {"judg_date", "2999-01-01"},
        {"memo", "첫 줄\r\n둘째 줄"},
        {"suit_client", "홍길동 외 1"},
        {"suit_other", "김철수"}});
  // Position 2 is inserted before position 1, so taking the first row stored would print the wrong
  // client.
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "c-late"},
        {"suit_key", "p1"},
        {"input_od", "2"},
        {"req_per", "의뢰인"},
        {"per_key", "pl"}});
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "c-first"},
        {"suit_key", "p1"},
        {"input_od", "1"},
        {"req_per", "의뢰인"},
        {"per_key", "pf"},
        {"work_key", "w1"}});
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "o1"},
        {"suit_key", "p1"},
        {"req_per", "상대방"},
        {"per_key", "po"},
        {"work_key", ""}});
  // Position 0 is the lowest of the case, yet this party belongs to neither side and must not
  // displace the client at position 1.
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "r1"},
        {"suit_key", "p1"},
        {"input_od", "0"},
        {"req_per", "관계인"},
        {"per_key", "pr"}});
  // With tax_num empty, per_num is expected as the client's number. The opposing person below has
  // both, and there tax_num wins over "x".
  Seed(db_, "tbl_person",
       {{"per_key", "pf"},
        {"per_name", "홍길동"},
        {"branch_name", "본점"},
        {"per_addr_1", "서울시"},
        {"per_num", "800101-1"},
        {"tax_num", ""},  // left empty, as the person writes store it
        {"tax_owner", "홍사장"}});
  Seed(db_, "tbl_person", {{"per_key", "pl"}, {"per_name", "늦은이"}});
  // The blanks around the first address line show how the parts are joined: the leading ones
  // disappear, while the trailing one stays and, with the joining blank, gives two blanks before
  // the second part.
  Seed(db_, "tbl_person",
       {{"per_key", "po"},
        {"per_name", "김철수"},
        {"per_addr_1", "  부산시 "},
        {"per_addr_2", "해운대구"},
        {"per_num", "x"},
        {"tax_num", "123-45-67890"}});
  Seed(db_, "tbl_person", {{"per_key", "pr"}, {"per_name", "관계자"}});
  // The filled numbers are joined with a comma and the empty work_phone is skipped, giving
  // "02-111,010-222".
  Seed(db_, "tbl_per_work",
       {{"per_key", "pf"},
        {"work_key", "w1"},
        {"home_phone", "02-111"},
        {"work_phone", ""},
        {"work_mobile", "010-222"}});
  // A second contact of the same person, which the party did not choose; its number must not be
  // printed.
  Seed(db_, "tbl_per_work", {{"per_key", "pf"}, {"work_key", "w2"}, {"home_phone", "02-999"}});
  // Party o1 names no contact, and the list is expected to fall back to this contact of its
  // person.
  Seed(db_, "tbl_per_work", {{"per_key", "po"}, {"work_key", "w3"}, {"work_phone", "051-333"}});
  // Here b_value is filled, so control_suit is not used. Both dates lie ahead, and unch_date is
  // expected although judg_date comes two weeks earlier: the choice is not simply the nearest
  // date.
  Seed(db_, "tbl_suits",
       {{"suit_key", "p2"},
        {"suit_no", "030"},
        {"suit_name", "과태료"},
        {"b_value", "서울법원"},
        {"control_suit", "무시"},
        {"suit_kind", "기타"},
        {"suit_kind_detail", "비송사건"},
        {"cost_accept", "0"},
        {"unch_date", "2999-02-01"},
        {"judg_date", "2999-01-15"}});
  Seed(db_, "tbl_suits", {{"suit_key", "p3"}, {"suit_no", "020"}});
  Seed(db_, "tbl_suit_per", {{"suit_per_key", "r3"}, {"suit_key", "p3"}, {"req_per", "관계인"}});

  const DbReply reply = Print("p1%p2%p3%");
  ASSERT_EQ(reply.Status(), "getDbData") << reply.line;
  FieldList heading;
  heading.Set("firm", Ko("법무법인 정의"));
  heading.Set("owner", Ko("대표"));
  heading.Set("tnum", "02-123-4567");
  heading.Set("nyear", "2024");
  heading.Set("year", "24");
  // The whole reply is compared, so the heading fields must come back unchanged and nothing else,
  // such as the keys or the sort field, may be echoed.
  EXPECT_EQ(reply.ReplyText(), heading);

  const MemoryTable table = ReadMemoryTableStream(reply.file);
  ASSERT_EQ(table.FieldCount(), kColumns.size());
  for (size_t i = 0; i < kColumns.size(); ++i) {
    const MemoryField& field = table.Fields()[i];
    EXPECT_EQ(field.name, kColumns[i].first);
    // Width 0 in kColumns stands for a memo column, whose size is not checked.
    EXPECT_EQ(field.type, kColumns[i].second == 0 ? FieldType::kMemo : FieldType::kText)
        << field.name;
    if (kColumns[i].second != 0) {
      EXPECT_EQ(field.size, kColumns[i].second) << field.name;
    }
  }

  // Two rows are expected for three keys, as p3 drops out. In the first, a tenth of 1,234,567 is
  // cut to the full ten, 123,450; the sum 1,358,017 is printed as 1,358,020. The date changes from
  // dashes to dots, and a lone \r parts the fixed date from its label.
  const std::vector<Row> expected = {
      {"010",
       "대여금",
       "2024가합1",
       "제1부",
       "중앙지법",
       "민사",
       "1,234,567",
       "123,450",
       "1,358,020",
       "2024.03.05",
       "2999-01-01\r재판기일",
       "첫 줄\r\n둘째 줄",
       "홍길동 본점",
       "800101-1",
       "서울시",
       "홍사장",
       "02-111,010-222",
       "홍길동 외 1",
       "김철수",
       "김철수",
       "123-45-67890",
       "부산시  해운대구",
       "",
       "051-333"},
      {"030", "과태료", "", "", "서울법원", "비송", "", "", "", "", "2999-02-01\r불변기일",
       "",    "",       "", "", "",         "",     "", "", "", "", "",
       "",    ""},
  };
  EXPECT_EQ(Rows(reply), expected);
}

TEST_F(SuitsPrintListTest, FeesAndCategoriesAsPrinted) {
  // For the kind "기타" the detail is printed instead, without the ending "사건"; other kinds ignore
  // it. For a fee of 99 the tax falls below ten and stays blank, while the sum becomes 100. Zero
  // prints nothing, and a negative fee has neither tax nor sum. The last fee is the largest 32-bit
  // number and its sum, 2,362,232,010, no longer fits one, so the sum needs a wider type.
  const struct {
    const char* kind;
    const char* detail;
    const char* fee;
    Row printed;  // suit_kind, cost_accept, butax, sumprice
  } cases[] = {
      {"민사", "본안사건", "1234567", {"민사", "1,234,567", "123,450", "1,358,020"}},
      {"기타", "비송사건", "0", {"비송", "", "", ""}},
      {"기타", "회생/파산", "99", {"회생/파산", "99", "", "100"}},
      {"기타", "감치사건", "100", {"감치", "100", "10", "110"}},
      {"형사", "법원사건", "1000000", {"형사", "1,000,000", "100,000", "1,100,000"}},
      {"가사", "본안사건", "-500", {"가사", "-500", "", ""}},
      {"행정", "", "2147483647", {"행정", "2,147,483,647", "214,748,360", "2,362,232,010"}},
  };
  std::string keys;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "k" + std::to_string(i);
    SeedPlainCase(key, key, cases[i].kind, cases[i].detail, cases[i].fee);
    keys += key + "%";
  }
  const DbReply reply = Print(keys);
  ASSERT_EQ(reply.Status(), "getDbData") << reply.line;
  const std::vector<Row> rows = Rows(reply);
  ASSERT_EQ(rows.size(), std::size(cases));
  // Rows are matched to cases by index, which works because no sort field is given and the keys
  // are listed in seeding order.
  for (size_t i = 0; i < rows.size(); ++i) {
    // The range is half open: cells 5, 6, 7 and 8.
    EXPECT_EQ(Row(rows[i].begin() + 5, rows[i].begin() + 9), cases[i].printed) << cases[i].fee;
  }
}

TEST_F(SuitsPrintListTest, RowsAreSortedByTheNamedColumn) {
  SeedPlainCase("a", "2", "민사", "", "300");
  SeedPlainCase("b", "3", "형사", "", "100");
  SeedPlainCase("c", "1", "가사", "", "20000");
  const struct {
    const char* field;
    const char* option;
    Row suit_nos;
  } cases[] = {
      {"", "", {"2", "3", "1"}},
      {"", "DESC", {"2", "3", "1"}},
      {"suit_no", "", {"1", "2", "3"}},
      {"suit_no", "DESC", {"3", "2", "1"}},
      {"SUIT_KIND", "ASC", {"1", "2", "3"}},
      // Text order, as the list holds texts.
      {"cost_accept", "DESC", {"2", "1", "3"}},
  };
  for (const auto& c : cases) {
    const DbReply reply = Print("a%b%c", c.field, c.option);
    ASSERT_EQ(reply.Status(), "getDbData") << c.field;
    Row suit_nos;
    for (const Row& row : Rows(reply)) suit_nos.push_back(row[0]);
    EXPECT_EQ(suit_nos, c.suit_nos) << c.field << " " << c.option;
  }
}

// A sort field is a name of a column of the list, never statement text; the
// list needs at least one case key.
TEST_F(SuitsPrintListTest, UnknownSortFieldsAndEmptyKeyListsFail) {
  SeedPlainCase("a", "1", "민사", "", "0");
  // "suit_key" is a real column of the table but not of the printed list, so it is refused as
  // well. "%%" contains separators only and counts as an empty list.
  const std::pair<const char*, const char*> cases[] = {
      {"a", "bogus"},     {"a", "suit_no desc; drop table tbl_suits"},
      {"a", "A.suit_no"}, {"a", "suit_key"},
      {"", "suit_no"},    {"%%", ""},
  };
  for (const auto& [keys, sort_field] : cases) {
    const DbReply reply = Print(keys, sort_field);
    // Checked first so that a lost connection is not mistaken for the expected error reply.
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "Error") << keys << " " << sort_field;
    EXPECT_TRUE(reply.file.empty()) << keys << " " << sort_field;
  }
  // The seeded case is still there, so the text after the semicolon in the sort field was not run.
  EXPECT_EQ(db_.One("select count(*) from tbl_suits"), "1");
}

// Joined values longer than their column are cut at whole characters.
TEST_F(SuitsPrintListTest, LongValuesAreCutToTheColumnWidth) {
  std::string name;
  std::string branch;
  // The width of 130 counts characters, not bytes: 80 of the name, one blank and 49 of the branch
  // make 130, so just one of the 50 branch characters is lost.
  for (int i = 0; i < 80; ++i) name += "가";
  for (int i = 0; i < 50; ++i) branch += "나";
  Seed(db_, "tbl_suits", {{"suit_key", "long"}, {"suit_no", "1"}});
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "lp"}, {"suit_key", "long"}, {"req_per", "의뢰인"}, {"per_key", "lper"}});
  Seed(db_, "tbl_person",
       {{"per_key", "lper"},
        {"per_name", name},
        {"branch_name", branch},
        {"tax_num", "12345678901234567890"}});
  const DbReply reply = Print("long");
  ASSERT_EQ(reply.Status(), "getDbData") << reply.line;
  const std::vector<Row> rows = Rows(reply);
  ASSERT_EQ(rows.size(), 1u);
  // Each of these Korean characters takes three bytes in UTF-8, so dropping three bytes removes
  // exactly the last one.
  EXPECT_EQ(rows[0][12], name + " " + branch.substr(0, branch.size() - 3));
  // cl_num is 14 wide, so the first 14 of the 20 digits remain.
  EXPECT_EQ(rows[0][13], "12345678901234");
}

}  // namespace
}  // namespace qmx::testing
