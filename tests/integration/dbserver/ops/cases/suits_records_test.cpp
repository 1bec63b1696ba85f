// Cases through DsQMX over TCP: adding, changing and showing one case with
// its parties, and the export of all cases and persons.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/packed_lines.h"
#include "people_test_database.h"
#include "sql/sql_text.h"
#include "suit_test_rows.h"

namespace qmx::testing {
namespace {

// The case fields in the order the view replies them; values in UTF-8.
const std::vector<std::pair<std::string, std::string>> kCaseFields = {
    {"suit_key", "{CASE-1}"},     {"suit_no", "2024-017"},
    {"suit_name", "대여금 청구"}, {"suit_num", "2024가합1234"},
    {"suit_kind", "민사"},        {"suit_kind_detail", "본안사건"},
    {"suit_kind_code", "CI01"},   {"suit_client", "홍길동"},
    {"suit_other", "김철수"},     {"suit_status", "진행"},
    {"suim_dt", "2024-03-05"},    {"nomi", "박직원"},
    {"lawyer", "이변호"},         {"ctrl_loc", "서울"},
    {"b_text", "법원"},           {"b_value", "서울중앙지방법원"},
    {"sn_year", "2024"},          {"sn_gubn", "가합"},
    {"sn_num", "1234"},           {"sn_name", "대여금"},
    {"control_suit", "중앙지법"}, {"cham", "제12민사부"},
    {"judge", "최판사"},          {"chief", "정판사"},
    {"court", "451호"},           {"grade", "1심"},
    {"price_suit", "50000000"},   {"cost_accept", "3300000"},
    {"write_user", "kim"},        {"view_type", "GRP"},
    {"view_group", "g1"},         {"memo", ""},
};

// The empty line in the middle and the closing line break are there on purpose: both have to
// survive packing, storing and viewing.
const std::string kMemoLines = "첫 줄\r\n\r\n셋째 줄\r\n";

// The loop sets the names in kCaseFields order, which is the order the view is compared in. The
// key and the memo then replace the values from the table, so one set of values can serve several
// cases.
FieldList CaseFields(std::string_view key) {
  FieldList fields;
  for (const auto& [name, value] : kCaseFields) fields.Set(name, Ko(value));
  fields.Set("suit_key", key);
  // The memo travels in packed form, while the database column holds the plain lines. Tests
  // therefore compare the column with the plain text and the reply with the packed one.
  fields.Set("memo", PackLines(Ko(kMemoLines)));
  return fields;
}

// Writes go through the server calls under test, while Column reads the stored row directly from
// the database. An error in viewSuits thus cannot hide an error in addSuits or editSuits. Nothing
// is seeded here, so each test starts by adding the cases it needs.
class SuitsRecordsTest : public ::testing::Test {
 protected:
  std::string Column(std::string_view key, std::string_view column) {
    // The key is bound as a parameter. A column name cannot be bound, so it goes into the
    // statement as a quoted identifier.
    const SqlParam params[] = {SqlParam::Text(key)};
    return Cp949ToUtf8(db_.One(
        "select " + QuoteIdentifier(column) + " from tbl_suits where suit_key = ?", params));
  }

  PeopleTestDatabase db_{"qmx_suits_records"};
};

TEST_F(SuitsRecordsTest, AddedCaseIsViewedWithEveryFieldInOrder) {
  const DbReply added = db_.Call("addSuits", CaseFields("{CASE-1}"));
  ASSERT_TRUE(added.Received()) << added.failure;
  EXPECT_EQ(added.Status(), "addSuits");
  EXPECT_TRUE(added.ReplyText().Empty());
  EXPECT_EQ(Column("{CASE-1}", "memo"), kMemoLines);
  // Neither date is among the fields sent, so both have to be filled in when the case is stored.
  EXPECT_EQ(Column("{CASE-1}", "write_date"), TodayText());
  EXPECT_EQ(Column("{CASE-1}", "edit_date"), TodayText());

  FieldList key;
  key.Set("suit_key", "{CASE-1}");
  const DbReply viewed = db_.Call("viewSuits", key);
  EXPECT_EQ(viewed.Status(), "viewSuits");
  // The full comparison also shows that the memo comes back packed and that the two dates are not
  // part of the reply.
  EXPECT_EQ(viewed.ReplyText(), CaseFields("{CASE-1}"));
  // A case without parties gets no count at all here, unlike viewFramesData, which replies "0".
  EXPECT_FALSE(viewed.ReplyText().Has("SuitPerCnt"));

  // The same key again fails and changes nothing.
  FieldList again = CaseFields("{CASE-1}");
  // The changed name makes an overwrite visible: if the second add replaced the row, the column
  // would read "other".
  again.Set("suit_name", "other");
  EXPECT_EQ(db_.Call("addSuits", again).Status(), "Error");
  EXPECT_EQ(Column("{CASE-1}", "suit_name"), "대여금 청구");
}

TEST_F(SuitsRecordsTest, AmountsAreThirtyTwoBitNumbersOrZero) {
  // Text that is not a whole number becomes 0 and is not cut short, so "12.5" does not give 12.
  // The limits are tested on both sides: 2147483647 is kept and 2147483648, one more, becomes 0
  // and does not wrap around; the same holds at the negative end.
  const std::pair<const char*, const char*> amounts[] = {
      {"1234567", "1234567"}, {"-5", "-5"},
      {"abc", "0"},           {"", "0"},
      {"12.5", "0"},          {"2147483647", "2147483647"},
      {"2147483648", "0"},    {"-2147483648", "-2147483648"},
      {"-2147483649", "0"},
  };
  int n = 0;
  for (const auto& [text, stored] : amounts) {
    // Each amount needs its own key, as adding a key that already exists is answered with "Error".
    const std::string key = "amount-" + std::to_string(++n);
    FieldList fields = CaseFields(key);
    fields.Set("price_suit", text);
    fields.Set("cost_accept", text);
    ASSERT_EQ(db_.Call("addSuits", fields).Status(), "addSuits") << text;
    EXPECT_EQ(Column(key, "price_suit"), stored) << text;
    EXPECT_EQ(Column(key, "cost_accept"), stored) << text;
  }
}

TEST_F(SuitsRecordsTest, EditKeepsTheCreationDateAndEditSuitPersonOnlyTheSides) {
  ASSERT_EQ(db_.Call("addSuits", CaseFields("{CASE-1}")).Status(), "addSuits");
  ASSERT_EQ(db_.Call("addSuits", CaseFields("{CASE-2}")).Status(), "addSuits");
  // Both cases are moved to an old date, because a row added today could not show whether an edit
  // changed a date or left it alone.
  db_.Execute("update tbl_suits set write_date = '2001-02-03', edit_date = '2001-02-03'");

  FieldList changed = CaseFields("{CASE-1}");
  changed.Set("suit_name", Ko("손해배상"));
  changed.Set("suit_status", Ko("종결"));
  changed.Set("view_type", "ALL");
  changed.Set("view_group", "");
  // An amount that is not a number is stored as 0 on an edit too; the earlier 50000000 is not
  // kept.
  changed.Set("price_suit", "x");
  changed.Set("memo", PackLines(Ko("한 줄")));
  const DbReply edited = db_.Call("editSuits", changed);
  EXPECT_EQ(edited.Status(), "editSuits");
  EXPECT_TRUE(edited.ReplyText().Empty());
  EXPECT_EQ(Column("{CASE-1}", "suit_name"), "손해배상");
  EXPECT_EQ(Column("{CASE-1}", "suit_status"), "종결");
  EXPECT_EQ(Column("{CASE-1}", "view_group"), "");
  EXPECT_EQ(Column("{CASE-1}", "price_suit"), "0");
  // The text was sent without a line break and is stored with one, since unpacking ends each line
  // with \r\n.
  EXPECT_EQ(Column("{CASE-1}", "memo"), "한 줄\r\n");
  EXPECT_EQ(Column("{CASE-1}", "write_date"), "2001-02-03");
  EXPECT_EQ(Column("{CASE-1}", "edit_date"), TodayText());
  // The second case shows that the edit was limited to the given key.
  EXPECT_EQ(Column("{CASE-2}", "suit_name"), "대여금 청구");
  EXPECT_EQ(Column("{CASE-2}", "edit_date"), "2001-02-03");

  FieldList sides;
  sides.Set("suit_key", "{CASE-2}");
  sides.Set("suit_client", Ko("갑 외 1"));
  sides.Set("suit_other", Ko("을"));
  // Sent along to show that this call writes only the two sides; the name must still be the old
  // one below.
  sides.Set("suit_name", "ignored");
  EXPECT_EQ(db_.Call("editSuitPerson", sides).Status(), "editSuitPerson");
  EXPECT_EQ(Column("{CASE-2}", "suit_client"), "갑 외 1");
  EXPECT_EQ(Column("{CASE-2}", "suit_other"), "을");
  EXPECT_EQ(Column("{CASE-2}", "suit_name"), "대여금 청구");
  // Changing only the sides also counts as an edit, so edit_date moves to today while write_date
  // stays.
  EXPECT_EQ(Column("{CASE-2}", "edit_date"), TodayText());
  EXPECT_EQ(Column("{CASE-2}", "write_date"), "2001-02-03");
}

// Parties come by position, one without a position first and as 0; only a
// party whose person exists gets the person's name and branch.
TEST_F(SuitsRecordsTest, ViewListsThePartiesByPosition) {
  Seed(db_, "tbl_suits", {{"suit_key", "s1"}, {"suit_name", "사건"}});
  // The parties are inserted in the order second, none, first, so a view that returned them as
  // stored would fail.
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "p-second"},
        {"suit_key", "s1"},
        {"input_od", "2"},
        {"req_per", "상대방"},
        {"per_key", "per-b"}});
  // This party has no position and names a person who does not exist, which covers both special
  // cases in one row.
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "p-none"},
        {"suit_key", "s1"},
        {"req_per", "관계인"},
        {"per_key", "per-missing"},
        {"delivery_1", "서울시"},
        {"work_key", "w9"}});
  Seed(db_, "tbl_suit_per",
       {{"suit_per_key", "p-first"},
        {"suit_key", "s1"},
        {"input_od", "1"},
        {"req_per", "의뢰인"},
        {"per_key", "per-a"},
        {"req_suit", "원고"},
        {"agent_name", "대리인"}});
  // A party of another case, which must not be counted; the count below stays at 3.
  Seed(db_, "tbl_suit_per", {{"suit_per_key", "p-other-case"}, {"suit_key", "s2"}});
  Seed(db_, "tbl_person", {{"per_key", "per-a"}, {"per_name", "홍길동"}, {"branch_name", "본점"}});
  Seed(db_, "tbl_person", {{"per_key", "per-b"}, {"per_name", "김철수"}});

  FieldList key;
  key.Set("suit_key", "s1");
  const DbReply viewed = db_.Call("viewSuits", key);
  ASSERT_EQ(viewed.Status(), "viewSuits");
  const FieldList reply = viewed.ReplyText();
  EXPECT_EQ(reply.Get("suit_per_key1"), "p-none");
  EXPECT_EQ(reply.Get("input_od1"), "0");
  // The name is the column "delivery_1" followed by the party number 1, so it reads as
  // "delivery_11".
  EXPECT_EQ(Utf8Field(reply, "delivery_11"), "서울시");
  EXPECT_EQ(reply.Get("work_key1"), "w9");
  EXPECT_EQ(reply.Get("suit_per_key2"), "p-first");
  EXPECT_EQ(reply.Get("input_od2"), "1");
  EXPECT_EQ(Utf8Field(reply, "req_suit2"), "원고");
  EXPECT_EQ(Utf8Field(reply, "agent_name2"), "대리인");
  EXPECT_EQ(reply.Get("suit_per_key3"), "p-second");
  EXPECT_EQ(reply.Get("SuitPerCnt"), "3");
  // The fields of a missing person are left out entirely and not sent empty. The same goes for the
  // branch of the third party, whose person has none.
  EXPECT_FALSE(reply.Has("per_name1"));
  EXPECT_EQ(Utf8Field(reply, "per_name2"), "홍길동");
  EXPECT_EQ(Utf8Field(reply, "branch_name2"), "본점");
  EXPECT_EQ(Utf8Field(reply, "per_name3"), "김철수");
  EXPECT_FALSE(reply.Has("branch_name3"));

  const std::vector<std::string> names = FieldNames(reply);
  ASSERT_GE(names.size(), 4u);
  // Names and branches follow the count as a block of their own and do not stand beside the other
  // fields of their party.
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"SuitPerCnt", "per_name2", "branch_name2", "per_name3"}));
}

TEST_F(SuitsRecordsTest, ViewOfAMissingCaseRepliesNothing) {
  FieldList key;
  key.Set("suit_key", "never-added");
  const DbReply viewed = db_.Call("viewSuits", key);
  ASSERT_TRUE(viewed.Received()) << viewed.failure;
  EXPECT_EQ(viewed.Status(), "viewSuits");
  // An unknown key is no error: the status is the normal one and only the empty text tells the
  // caller. The key is not echoed, as viewFramesData does.
  EXPECT_TRUE(viewed.ReplyText().Empty()) << viewed.ReplyText().Text();
  EXPECT_TRUE(viewed.file.empty());
}

TEST_F(SuitsRecordsTest, OpenSuitsExportsBothTablesAlsoWhenEmpty) {
  constexpr std::string_view kSections[] = {"tbl_suits", "tbl_person"};
  // The expected column counts are read from the database itself, so adding a column to either
  // table does not break this test.
  const std::size_t suit_columns = db_.Query("select * from tbl_suits limit 0").columns.size();
  const std::size_t person_columns = db_.Query("select * from tbl_person limit 0").columns.size();

  // Called before anything is seeded: empty tables still have to arrive as sections with their
  // full set of columns.
  const DbReply empty = db_.Call("OpenSuits");
  ASSERT_EQ(empty.Status(), "OpenSuits");
  EXPECT_EQ(FieldNames(empty.ReplyText()), (std::vector<std::string>{"tbl_suits", "tbl_person"}));
  std::map<std::string, MemoryTable> tables = ReplySections(empty, kSections);
  EXPECT_EQ(tables["tbl_suits"].FieldCount(), suit_columns);
  EXPECT_EQ(tables["tbl_suits"].RowCount(), 0u);
  EXPECT_EQ(tables["tbl_person"].FieldCount(), person_columns);
  EXPECT_EQ(tables["tbl_person"].RowCount(), 0u);

  Seed(db_, "tbl_suits", {{"suit_key", "s1"}, {"suit_name", "하나"}});
  // This case has only a key, which shows that rows with unfilled columns are exported too.
  Seed(db_, "tbl_suits", {{"suit_key", "s2"}});
  Seed(db_, "tbl_person", {{"per_key", "p1"}, {"per_name", "홍길동"}});
  // The result replaces the tables of the first call, so the counts below come from the second
  // export alone.
  tables = ReplySections(db_.Call("OpenSuits"), kSections);
  EXPECT_EQ(tables["tbl_suits"].RowCount(), 2u);
  EXPECT_EQ(ColumnTexts(tables["tbl_person"], "per_name"), std::vector<std::string>{"홍길동"});
}

}  // namespace
}  // namespace qmx::testing
