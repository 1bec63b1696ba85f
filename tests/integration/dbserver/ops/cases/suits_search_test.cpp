// The case search through DsQMX over TCP: every date kind, the kind list,
// status and text codes, visibility by group right, and the frame data of
// the first case found.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "people_test_database.h"
#include "suit_test_rows.h"

namespace qmx::testing {
namespace {

// Drives the findSuits procedure against a seeded database and checks which cases come back, in
// which order and with what extra data. Each test gets a fixture that seeds six cases with
// differing visibility, kind and status, plus dated rows in three side tables. A Search value is
// turned into request fields, sent through the database helper, and the Suits section of the reply
// is reduced to its case keys. Those keys are compared in order, so the expected lists state the
// sorting as well as the filter. Other tests look at error replies, empty results, the added moti
// column and the data of the first case.
constexpr std::string_view kAllSections[] = {"Suits", "Judg", "Unch", "Moti",
                                             "File",  "Prep", "Proc", "Rela"};
// Five items, which the search takes as no kind filter at all. With the default list a case of any
// kind code can be found, so the other conditions are tested alone.
constexpr const char* kAllKinds = "CI%CR%FA%GT%ET";

// One text condition: a two-letter code that picks the column and the text that column must
// contain. The text is plain UTF-8 here and is converted when the fields are built.
struct TextSearch {
  const char* type;
  const char* text;
};

// The defaults describe a search by kim with no restriction: date code AA and status code AA
// exclude nothing, as the first expected list shows by holding cases of all three states. A test
// therefore names just the members it varies. Designated initializers must follow the declaration
// order, so moving a member breaks the lists below.
struct Search {
  std::string user = "kim";
  std::string date = "AA";
  std::string from = "";
  std::string to = "";
  std::string date_kind = "";
  std::string kinds = kAllKinds;
  std::string status = "AA";
  std::vector<TextSearch> texts = {};
  std::vector<std::string> expected = {};  // case keys in the order of the reply
};

// Builds the request from a Search. Korean input goes through Ko, while codes and dates are plain
// ASCII and are sent as they are.
FieldList SearchFields(const Search& s) {
  FieldList fields;
  fields.Set("write_user", s.user);
  fields.Set("suit_date", s.date);
  fields.Set("suit_date1", s.from);
  fields.Set("suit_date2", s.to);
  fields.Set("dtkind", Ko(s.date_kind));
  fields.Set("suit_kind", s.kinds);
  fields.Set("suit_status", s.status);
  // The count tells the server how many numbered conditions to read, and the numbering starts at
  // 1: two texts give schCnt 2 with sch_type1, sch_text1, sch_type2 and sch_text2. A condition
  // beyond the count is ignored.
  fields.Set("schCnt", std::to_string(s.texts.size()));
  for (size_t i = 0; i < s.texts.size(); ++i) {
    fields.SetEntry("sch_type", static_cast<int>(i) + 1, s.texts[i].type);
    fields.SetEntry("sch_text", static_cast<int>(i) + 1, Ko(s.texts[i].text));
  }
  return fields;
}

// One row of tbl_suits as the tests need it. The rows are filled by position, so the member order
// here and the value order in kCases must change together.
struct CaseRow {
  const char *key, *no, *view_type, *view_group, *writer, *code, *status, *client, *other, *number,
      *lawyer, *nomi, *name, *court, *taken;
};

// Number, key and taken date all rise from s1 to s6, and the searches expect the reverse of this
// order. Clients, lawyers and the like repeat across cases on purpose, so that a text can match
// several rows and visibility or a second condition has to narrow them: 홍길동 is the client of s1,
// s3 and s5, but kim cannot see s5.
constexpr CaseRow kCases[] = {
    {"s1", "001", "ALL", "", "park", "CI01", "진행", "홍길동", "김철수", "2024가합100", "이몽룡",
     "방자", "대여금 청구", "서울중앙지방법원", "2024-01-10"},
    {"s2", "002", "GRP", "g1", "park", "CR01", "종결", "성춘향", "변학도", "2024고단200", "이몽룡",
     "향단", "사기", "수원지방법원", "2024-02-10"},
    {"s3", "003", "GRP", "g2", "park", "FA01", "보류", "홍길동", "심청", "2024드단300", "김변호",
     "방자", "이혼", "서울가정법원", "2024-03-10"},
    {"s4", "004", "USER", "", "kim", "GT01", "진행", "흥부", "놀부", "2024구합400", "김변호",
     "향단", "처분 취소", "서울행정법원", "2024-04-10"},
    {"s5", "005", "USER", "", "park", "ET02", "진행", "홍길동", "놀부", "2024비단500", "김변호",
     "향단", "비송", "서울북부지방법원", "2024-05-10"},
    {"s6", "006", "ALL", "", "park", "ET02", "종결", "심봉사", "뺑덕", "2024비단600", "이몽룡",
     "월매", "과태료", "서울동부지방법원", "2024-06-10"},
};

// Holds a database that is seeded anew for each test, so a test may update rows without affecting
// the next one. The expected lists depend on the exact seeds; a new visible case or a changed date
// shifts several of them.
class SuitsSearchTest : public ::testing::Test {
 protected:
  // kim: g1 without the case right, g2 with it; park and lee: no group.
  // Visible to kim: s1 and s6 (everybody), s3 (g2), s4 (his own).
  void SetUp() override {
    // Membership alone is not enough: kim belongs to both groups, but chkSuit is N for g1, so s2
    // stays hidden while s3 in g2 is shown.
    Seed(db_, "tbl_group_user", {{"groupId", "g1"}, {"userId", "kim"}, {"chkSuit", "N"}});
    Seed(db_, "tbl_group_user", {{"groupId", "g2"}, {"userId", "kim"}, {"chkSuit", "Y"}});
    for (const CaseRow& c : kCases) {
      Seed(db_, "tbl_suits",
           {{"suit_key", c.key},
            {"suit_no", c.no},
            {"view_type", c.view_type},
            {"view_group", c.view_group},
            {"write_user", c.writer},
            {"suit_kind_code", c.code},
            {"suit_status", c.status},
            {"suit_client", c.client},
            {"suit_other", c.other},
            {"suit_num", c.number},
            {"lawyer", c.lawyer},
            {"nomi", c.nomi},
            {"suit_name", c.name},
            {"control_suit", c.court},
            {"suim_dt", c.taken}});
    }
    // The progress columns of the case itself are set in three ways for the moti test: s6 has a
    // subject and a date, s4 a subject with an empty date, and s3 a subject with the date column
    // left alone. s1 gets neither.
    db_.Execute("update tbl_suits set moti_subject = ?, moti_date = ? where suit_key = 's6'",
                Params({"접수", "2024-05-07"}));
    db_.Execute("update tbl_suits set moti_subject = ?, moti_date = '' where suit_key = 's4'",
                Params({"변론"}));
    db_.Execute("update tbl_suits set moti_subject = ? where suit_key = 's3'", Params({"송달"}));

    SeedDated("tbl_unch_fixed", "unch", "s1", "2024-05-01", "항소");
    // Two rows of s3 fall in May 2024 with the same kind. A search over that month must still list
    // s3 once, which would fail if the deadline rows were simply joined to the cases.
    SeedDated("tbl_unch_fixed", "unch", "s3", "2024-05-02", "상고");
    SeedDated("tbl_unch_fixed", "unch", "s3", "2024-05-20", "상고");
    SeedDated("tbl_unch_fixed", "unch", "s6", "2024-07-01", "항소");
    SeedDated("tbl_judg_fixed", "judg", "s4", "2024-05-05", "변론");
    SeedDated("tbl_judg_fixed", "judg", "s1", "2024-08-01", "선고");
    SeedDated("tbl_motion_suit", "moti", "s6", "2024-05-07", "접수");
    SeedDated("tbl_motion_suit", "moti", "s3", "2024-05-09", "송달");
  }

  // Converts the values as the server side stores them, so the seeded Korean text compares equal
  // to the converted search text.
  static std::vector<SqlParam> Params(std::initializer_list<const char*> values) {
    std::vector<SqlParam> params;
    for (const char* value : values) params.push_back(SqlParam::Text(Ko(value)));
    return params;
  }

  // A deadline, hearing or progress row: its key, date and kind columns
  // are named after `prefix`, except the progress kind, "subject".
  void SeedDated(const std::string& table, const std::string& prefix, const char* key,
                 const char* date, const char* kind) {
    // The date is part of the key because a case may have several rows in one table: s3 gets
    // unch-s3-2024-05-02 and unch-s3-2024-05-20. Two rows with the same prefix, case and date
    // would share a key.
    const std::string row_key = prefix + "-" + key + "-" + date;
    const std::string kind_column = prefix == "moti" ? "subject" : prefix + "_kind";
    const std::string date_column = prefix + "_date";
    Seed(db_, table,
         {{prefix + "_key", row_key}, {"suit_key", key}, {date_column, date}, {kind_column, kind}});
  }

  // Reads the case keys in reply order and does not sort them, so callers can check the order too.
  // A reply without a Suits section gives an empty list.
  std::vector<std::string> FoundKeys(const DbReply& reply) {
    const std::span<const std::string_view> all(kAllSections);
    // A reply that found nothing has no suit_key and carries the Suits section alone, so just the
    // first name is passed on then. This is why Suits must stay first in kAllSections.
    const std::map<std::string, MemoryTable> sections =
        ReplySections(reply, reply.ReplyText().Has("suit_key") ? all : all.first(1));
    const auto found = sections.find("Suits");
    if (found == sections.end()) return {};
    return ColumnTexts(found->second, "suit_key");
  }

  PeopleTestDatabase db_{"qmx_suits_search"};
};

TEST_F(SuitsSearchTest, ConditionsSelectAndOrderTheCases) {
  // Each entry differs from the default in a few members. BA, CA and DA look at the dates of
  // tbl_unch_fixed, tbl_judg_fixed and tbl_motion_suit, AB at the taken date. For example BA over
  // May takes s1 (05-01, on the lower bound) and s3, and drops s6, whose row is of July; date_kind
  // 상고 then leaves s3. park sees s2 and s3 as their writer though he is in no group.
  const std::vector<Search> searches = {
      {.expected = {"s6", "s4", "s3", "s1"}},
      {.user = "lee", .expected = {"s6", "s1"}},
      {.user = "park", .expected = {"s6", "s5", "s3", "s2", "s1"}},
      // Date kinds, bounds inclusive; a case with two matching rows once.
      {.date = "AB", .from = "2024-03-10", .to = "2024-06-10", .expected = {"s6", "s4", "s3"}},
      {.date = "BA", .from = "2024-05-01", .to = "2024-05-31", .expected = {"s3", "s1"}},
      {.date = "BA",
       .from = "2024-05-01",
       .to = "2024-05-31",
       .date_kind = "상고",
       .expected = {"s3"}},
      {.date = "CA", .from = "2024-05-01", .to = "2024-05-31", .expected = {"s4"}},
      {.date = "CA",
       .from = "2024-01-01",
       .to = "2024-12-31",
       .date_kind = "선고",
       .expected = {"s1"}},
      {.date = "DA", .from = "2024-05-07", .to = "2024-05-09", .expected = {"s6", "s3"}},
      {.date = "DA",
       .from = "2024-05-01",
       .to = "2024-05-31",
       .date_kind = "송달",
       .expected = {"s3"}},
      // Kind lists: up to four prefixes filter, five items mean every kind.
      {.kinds = "CI%CR%FA%GT", .expected = {"s4", "s3", "s1"}},
      {.kinds = "CI%CR%FA%GT%", .expected = {"s4", "s3", "s1"}},
      {.kinds = "CI%CR%FA%GT%XX", .expected = {"s6", "s4", "s3", "s1"}},
      {.kinds = "ET%CI", .expected = {"s6", "s1"}},
      {.kinds = "FA01", .expected = {"s3"}},
      // Status codes.
      {.status = "AB", .expected = {"s4", "s1"}},
      {.status = "AC", .expected = {"s6"}},
      {.status = "AD", .expected = {"s3"}},
      // Text codes, each a column that must contain the text, joined by AND.
      {.texts = {{"AA", "홍길동"}}, .expected = {"s3", "s1"}},
      {.texts = {{"AB", "놀부"}}, .expected = {"s4"}},
      {.texts = {{"AC", "가합"}}, .expected = {"s1"}},
      {.texts = {{"AD", "김변호"}}, .expected = {"s4", "s3"}},
      {.texts = {{"AE", "향단"}}, .expected = {"s4"}},
      {.texts = {{"AF", "청구"}}, .expected = {"s1"}},
      {.texts = {{"AG", "가정"}}, .expected = {"s3"}},
      {.texts = {{"AA", "홍길동"}, {"AE", "방자"}}, .expected = {"s3", "s1"}},
      {.texts = {{"AA", "홍길동"}, {"AD", "김변호"}}, .expected = {"s3"}},
      {.date = "AB",
       .from = "2024-01-01",
       .to = "2024-12-31",
       .kinds = "CI%FA",
       .status = "AD",
       .texts = {{"AA", "홍"}},
       .expected = {"s3"}},
  };
  for (const Search& s : searches) {
    const DbReply reply = db_.Call("findSuits", SearchFields(s));
    ASSERT_EQ(reply.Status(), "findSuits") << reply.line;
    EXPECT_EQ(FoundKeys(reply), s.expected) << SearchFields(s).Text();
    // The reply names the first case found. front() needs a non-empty list, so a search that finds
    // nothing does not belong in this table; it has its own test below.
    EXPECT_EQ(reply.ReplyText().Get("suit_key"), s.expected.front()) << SearchFields(s).Text();
  }
}

TEST_F(SuitsSearchTest, FindingNothingRepliesAnEmptySuitsSectionOnly) {
  Search none{.texts = {{"AF", "없는 사건"}}};
  const DbReply reply = db_.Call("findSuits", SearchFields(none));
  ASSERT_EQ(reply.Status(), "findSuits");
  EXPECT_EQ(FieldNames(reply.ReplyText()), std::vector<std::string>{"Suits"});
  // The section is present even without rows, and its field in the reply text gives its length,
  // here the size of the whole file because no other section follows.
  EXPECT_GT(reply.file.size(), 0u);
  EXPECT_EQ(reply.ReplyText().Get("Suits"), std::to_string(reply.file.size()));
  EXPECT_TRUE(FoundKeys(reply).empty());
}

// Unknown or missing codes fail the search; there is nothing to cut.
TEST_F(SuitsSearchTest, UnknownCodesFail) {
  struct Case {
    const char* name;
    const char* value;
  };
  // Codes are matched exactly: lower-case ab fails although AB is a valid date code, and a valid
  // code followed by more text fails as well.
  const Case cases[] = {{"suit_date", "ZZ"}, {"suit_date", ""},
                        {"suit_date", "ab"}, {"suit_status", "AE"},
                        {"suit_status", ""}, {"sch_type1", "AH"},
                        {"sch_type1", ""},   {"sch_type1", "AA' or '1'='1"}};
  for (const Case& c : cases) {
    // Starts from a request that would succeed and replaces one field, so the error can come from
    // that field alone.
    FieldList fields = SearchFields(Search{.texts = {{"AA", "홍"}}});
    fields.Set(c.name, c.value);
    const DbReply reply = db_.Call("findSuits", fields);
    // An answer must have arrived before its status means anything; a lost connection is reported
    // with its own message instead of as a wrong status.
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "Error") << c.name << "=" << c.value;
    EXPECT_TRUE(reply.ReplyText().Empty()) << c.name << "=" << c.value;
    EXPECT_TRUE(reply.file.empty()) << c.name << "=" << c.value;
  }
  // A count that is no number counts as none.
  FieldList fields = SearchFields(Search{.texts = {{"ZZ", "x"}}});
  // The condition keeps the unknown code ZZ, which would fail the search if it were read. Getting
  // the full default list shows that it was skipped.
  fields.Set("schCnt", "many");
  EXPECT_EQ(FoundKeys(db_.Call("findSuits", fields)),
            (std::vector<std::string>{"s6", "s4", "s3", "s1"}));
}

// Search texts are values, never statement text, and match as written: no
// case name holds "%" or "홍_동", though two hold "홍길동".
TEST_F(SuitsSearchTest, SearchTextsAreBoundValues) {
  // Each of these would find cases if it reached the statement as text or kept its pattern
  // meaning: 홍_동 would match the client 홍길동 of s1 and s3, and a lone percent sign would match them
  // all.
  const std::pair<const char*, std::vector<std::string>> texts[] = {
      {"' or '1'='1", {}}, {"%", {}}, {"홍_동", {}}};
  for (const auto& [text, expected] : texts) {
    const DbReply reply = db_.Call("findSuits", SearchFields(Search{.texts = {{"AA", text}}}));
    ASSERT_EQ(reply.Status(), "findSuits") << text;
    EXPECT_EQ(FoundKeys(reply), expected) << text;
  }
  // The percent sign separates the items, so this list has two: the quoted fragment, which no kind
  // code starts with, and CI, which matches CI01 of s1. Were the fragment run as SQL, more cases
  // would appear.
  FieldList kinds = SearchFields(Search{.kinds = "' or 1=1 -- %CI"});
  EXPECT_EQ(FoundKeys(db_.Call("findSuits", kinds)), std::vector<std::string>{"s1"});
}

// Every case column plus moti: the latest progress entry with its date.
TEST_F(SuitsSearchTest, FoundRowsCarryTheCaseColumnsAndTheProgressEntry) {
  const DbReply reply = db_.Call("findSuits", SearchFields(Search{}));
  ASSERT_EQ(reply.Status(), "findSuits");
  std::map<std::string, MemoryTable> sections = ReplySections(reply, kAllSections);
  const MemoryTable& suits = sections["Suits"];
  // Takes the column count from the table itself, so a column added to tbl_suits needs no change
  // here. The reply must have exactly one more, moti, in last place.
  const size_t suit_columns = db_.Query("select * from tbl_suits limit 0").columns.size();
  ASSERT_EQ(suits.FieldCount(), suit_columns + 1);
  EXPECT_EQ(suits.Fields().back().name, "moti");
  EXPECT_EQ(ColumnTexts(suits, "moti"),
            (std::vector<std::string>{"접수(2024-05-07)", "변론", "송달", ""}));
  // Row 3 is s1, the last in the reply order s6, s4, s3, s1. It has no progress subject, so moti
  // must be null there; the text comparison above cannot tell null from empty.
  const std::optional<size_t> moti = suits.FieldIndex("moti");
  EXPECT_TRUE(suits.IsNull(3, *moti));
  EXPECT_EQ(ColumnTexts(suits, "suit_client"),
            (std::vector<std::string>{"심봉사", "흥부", "홍길동", "홍길동"}));
}

// The first case found (s6) comes with its frame data: its client and
// contact, its rows of each kind and its parties.
TEST_F(SuitsSearchTest, FirstCaseComesWithItsFrameData) {
  // s6 leads the default search, so its links decide which client and contact come along. It is
  // updated here because the common seed leaves these keys unset.
  db_.Execute("update tbl_suits set cl_key = 'c1', work_key = 'cw1' where suit_key = 's6'");
  Seed(db_, "tbl_client", {{"cl_key", "c1"}, {"cl_kind", "법인"}, {"cl_name", "주식회사 갑"}});
  Seed(db_, "tbl_client_work", {{"cl_key", "c1"}, {"work_key", "cw1"}, {"work_name", "담당자"}});
  Seed(db_, "tbl_suit_per", {{"suit_per_key", "sp1"}, {"suit_key", "s6"}, {"req_per", "의뢰인"}});

  const DbReply reply = db_.Call("findSuits", SearchFields(Search{}));
  ASSERT_EQ(reply.Status(), "findSuits");
  const FieldList text = reply.ReplyText();
  // Pins the names and their order: the case keys, the section fields, then client, contact and
  // numbered party fields with their count. A seeded row contributes the columns it has values
  // for, so seeding another column would lengthen this list.
  EXPECT_EQ(FieldNames(text), (std::vector<std::string>{
                                  "Suits", "suit_key", "cl_key", "work_key", "Judg", "Unch", "Moti",
                                  "File", "Prep", "Proc", "Rela", "cl_kind", "cl_name", "work_name",
                                  "suit_per_key1", "req_per1", "suit_key1", "SuitPerCnt"}));
  EXPECT_EQ(text.Get("suit_key"), "s6");
  EXPECT_EQ(text.Get("cl_key"), "c1");
  EXPECT_EQ(text.Get("work_key"), "cw1");
  EXPECT_EQ(Utf8Field(text, "cl_name"), "주식회사 갑");
  EXPECT_EQ(Utf8Field(text, "work_name"), "담당자");
  EXPECT_EQ(text.Get("SuitPerCnt"), "1");
  std::map<std::string, MemoryTable> sections = ReplySections(reply, kAllSections);
  EXPECT_EQ(ColumnTexts(sections["Unch"], "unch_date"), std::vector<std::string>{"2024-07-01"});
  EXPECT_EQ(ColumnTexts(sections["Moti"], "subject"), std::vector<std::string>{"접수"});
  // s6 has no rows of these kinds. Their sections still come, with zero rows, which is also why
  // their names stand in the list above.
  for (std::string_view name : {"Judg", "File", "Prep", "Proc", "Rela"})
    EXPECT_EQ(sections[std::string(name)].RowCount(), 0u) << name;
}

}  // namespace
}  // namespace qmx::testing
