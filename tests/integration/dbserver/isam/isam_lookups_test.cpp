// The reference lookups through DsQMX over TCP: address codes, the courts or
// prosecutors' offices of a location with their comma list, the case symbols
// of a kind and the web links.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/codepage.h"
#include "common/memory_table_stream.h"
#include "isam_test_program.h"
#include "reply_reading.h"

namespace qmx::testing {
namespace {

// Checks the reference lookups by seeding rows into the store and reading the replies of DsQMX.
// Address replies carry a table in the file section, while the other lookups answer in text. Three
// address rows precede each test: two share the village 백현리 in different cities and two share the
// city 경기도, so a search that ignored either condition would return two rows instead of one. The
// remaining tests seed their own tables.
class IsamLookupsTest : public IsamProgramTest {
 protected:
  void SetUp() override {
    IsamProgramTest::SetUp();
    for (const auto& [code, city, gugun, dong, lee] :
         {std::tuple{"4113510300", "경기도", "성남시 분당구", "정자동", "백현리"},
          {"4311110100", "충청북도", "청주시 상당구", "남일면", "백현리"},
          {"4113510400", "경기도", "성남시 분당구", "서현동", "율동리"}}) {
      Seed("insert into tbl_qmb_addrcode (code, city, gugun, dong, lee) values (?, ?, ?, ?, ?)",
           {code, Ko(city), Ko(gugun), Ko(dong), Ko(lee)});
    }
  }

  // Returns a value, so it can only use EXPECT: ASSERT needs a void function. An empty city is
  // sent as a field with no text, not left out.
  MemoryTable AddressRows(std::string_view city, std::string_view lee) {
    const DbReply reply = Send("getAddr", Fields({{"city", Ko(city)}, {"lee", Ko(lee)}}));
    EXPECT_EQ(reply.Status(), "getAddr") << reply.failure;
    EXPECT_TRUE(reply.fields.Has("FileSize")) << "a section without rows is still sent";
    return ReadMemoryTableStream(reply.file);
  }

  static std::vector<std::string> FieldNamesOf(const MemoryTable& table) {
    std::vector<std::string> names;
    for (const MemoryField& field : table.Fields()) names.push_back(field.name);
    return names;
  }
};

TEST_F(IsamLookupsTest, AddressesOfACityAndVillageCarryTheirCode) {
  const MemoryTable rows = AddressRows("경기도", "백현리");
  // The reply's columns depend on the request: with a city there are five, beginning with code;
  // without one the code is missing, as the next test shows.
  EXPECT_EQ(FieldNamesOf(rows), (std::vector<std::string>{"code", "city", "gugun", "dong", "lee"}));
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(ColumnTexts(rows, "code"), std::vector<std::string>{"4113510300"});
  EXPECT_EQ(ColumnTexts(rows, "dong"), std::vector<std::string>{"정자동"});
}

TEST_F(IsamLookupsTest, WithoutACityTheVillageIsSearchedEverywhereWithoutCodes) {
  const MemoryTable rows = AddressRows("", "백현리");
  EXPECT_EQ(FieldNamesOf(rows), (std::vector<std::string>{"city", "gugun", "dong", "lee"}));
  // The columns are compared one by one, so equal positions belong to the same row: 경기도 with 성남시
  // 분당구, 충청북도 with 청주시 상당구.
  EXPECT_EQ(ColumnTexts(rows, "city"), (std::vector<std::string>{"경기도", "충청북도"}));
  EXPECT_EQ(ColumnTexts(rows, "gugun"),
            (std::vector<std::string>{"성남시 분당구", "청주시 상당구"}));
}

TEST_F(IsamLookupsTest, AVillageNowhereGivesAnEmptySection) {
  const MemoryTable rows = AddressRows("경기도", "없는리");
  // The columns are described even when no row follows, so a reader still finds all five fields.
  EXPECT_EQ(rows.FieldCount(), 5u);
  EXPECT_EQ(rows.RowCount(), 0u);
}

// Each row's line carries its trimmed texts; the comma list quotes the
// values with blanks, commas and quotes.
TEST_F(IsamLookupsTest, CourtsOfALocationAsLinesAndCommaList) {
  // Each pair tries one rule: outer blanks to trim, an empty court name, an inner blank, a comma,
  // and a quote inside the value.
  for (const auto& [suit, value] : {std::pair{" 서울중앙지방법원 ", " 서울중앙 "},
                                    {"", "서울 동부"},
                                    {"수원지방법원", "수원,성남"},
                                    {"대전지방법원", "대\"전"}}) {
    Seed(
        "insert into tbl_qmb_scourt (ctrl_loc, control_suit, b_text, b_value) "
        "values ('11', ?, 'x', ?)",
        {Ko(suit), Ko(value)});
  }
  // Stored under the same location 11, so a lookup in the wrong table would show up in either
  // reply.
  Seed("insert into tbl_qmb_spo (ctrl_loc, control_suit, b_text, b_value) values ('11', ?, 'x', ?)",
       {Ko("서울중앙지방검찰청"), Ko("서울중앙검")});

  const DbReply courts = Send("getbValue", Fields({{"loc_kind", "CI"}, {"ctrl_loc", "11"}}));
  ASSERT_EQ(courts.Status(), "getbValue") << courts.failure;
  EXPECT_FALSE(courts.fields.Has("FileSize"));
  // A line is the trimmed value, "=", the trimmed name and "%"; an empty name leaves just the "%".
  // Trimming comes before quoting, so " 서울중앙 " stays bare in the list while "서울 동부" is quoted. A
  // quote inside is doubled: 대"전 becomes "대""전".
  EXPECT_EQ(ReplyLines(courts), (std::vector<std::string>{
                                    "서울중앙=서울중앙지방법원%",
                                    "서울 동부=%",
                                    "수원,성남=수원지방법원%",
                                    "대\"전=대전지방법원%",
                                    "b_value=서울중앙,\"서울 동부\",\"수원,성남\",\"대\"\"전\"",
                                }));

  // Only the exact upper-case word names the courts.
  const DbReply offices = Send("getbValue", Fields({{"loc_kind", "ci"}, {"ctrl_loc", "11"}}));
  ASSERT_EQ(offices.Status(), "getbValue") << offices.failure;
  // The lower-case "ci" reads the prosecutors' table, just as "SP" does in the next test.
  EXPECT_EQ(ReplyLines(offices),
            (std::vector<std::string>{"서울중앙검=서울중앙지방검찰청%", "b_value=서울중앙검"}));
}

TEST_F(IsamLookupsTest, OneOfficeWithoutAValueGivesTwoQuotes) {
  Seed(
      "insert into tbl_qmb_spo (ctrl_loc, control_suit, b_text, b_value) values ('21', ?, 'x', ' "
      "')",
      {Ko("부산지방검찰청")});
  const DbReply reply = Send("getbValue", Fields({{"loc_kind", "SP"}, {"ctrl_loc", "21"}}));
  ASSERT_EQ(reply.Status(), "getbValue") << reply.failure;
  // The blank value is trimmed to nothing, so its line starts with "=". In the list it still
  // counts as an item, written as a pair of quotes.
  EXPECT_EQ(ReplyLines(reply), (std::vector<std::string>{"=부산지방검찰청%", "b_value=\"\""}));

  const DbReply none = Send("getbValue", Fields({{"loc_kind", "CI"}, {"ctrl_loc", "99"}}));
  EXPECT_EQ(none.Status(), "getbValue") << none.failure;
  // With no row at all the reply succeeds but is empty, without even the b_value line. That sets
  // it apart from one row with a blank value.
  EXPECT_EQ(none.fields.Get("FieldValue"), "");
}

TEST_F(IsamLookupsTest, CaseSymbolsOfAKindOneALine) {
  for (const auto& [kind, code] : {std::pair{"1", "가합"}, {"2", "노"}, {"1", "가단"}})
    Seed("insert into tbl_qmb_suitcode (kind_code, code) values (?, ?)", {kind, Ko(code)});
  const DbReply reply = Send("getGubn", Fields({{"kind_code", "1"}}));
  ASSERT_EQ(reply.Status(), "getGubn") << reply.failure;
  // The symbols come in the order they were stored, and the row of kind 2 between them is skipped.
  EXPECT_EQ(ReplyLines(reply), (std::vector<std::string>{"가합", "가단"}));
  // A kind without symbols is no failure: the status is still the operation's name.
  EXPECT_EQ(Send("getGubn", Fields({{"kind_code", "9"}})).Status(), "getGubn");
}

TEST_F(IsamLookupsTest, LinkTextChosenByTypeFromTheFirstRow) {
  // Both rows have the code court, and only the first one stored may answer.
  Seed("insert into tbl_link (code, jiga, hs) values ('court', ?, ?)",
       {"http://jiga.example/first", "http://hs.example/first"});
  Seed("insert into tbl_link (code, jiga, hs) values ('court', ?, ?)",
       {"http://jiga.example/second", "http://hs.example/second"});
  // Type 1 picks the jiga column and type 0 the hs column. Another type, an empty one or an
  // unknown code gives an empty link, yet the status stays "GetLinkWeb".
  const struct {
    const char* code;
    const char* stype;
    const char* link;
  } kCases[] = {{"court", "1", "http://jiga.example/first"},
                {"court", "0", "http://hs.example/first"},
                {"court", "2", ""},
                {"court", "", ""},
                {"nothing", "1", ""}};
  for (const auto& c : kCases) {
    const DbReply reply = Send("GetLinkWeb", Fields({{"code", c.code}, {"stype", c.stype}}));
    EXPECT_EQ(reply.Status(), "GetLinkWeb") << c.code << " " << c.stype << reply.failure;
    // The bare text, not a field list.
    EXPECT_EQ(reply.fields.Get("FieldValue"), c.link) << c.code << " " << c.stype;
  }
}

}  // namespace
}  // namespace qmx::testing
