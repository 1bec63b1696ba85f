// The frame data of one case through DsQMX over TCP: its rows of each kind as
// sections, the related cases described in place, its client and its
// parties with their persons and contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "people_test_database.h"
#include "suit_test_rows.h"

namespace qmx::testing {
namespace {

// Seeds case f1, a second case s2 and their rows straight into a test database, calls
// viewFramesData for f1 and compares the decoded reply with what was seeded. The section names
// here serve twice: ReplySections uses them to split the reply into tables, and the client test
// expects them, in this order, as the first field names of the reply. After them the tests expect
// client fields, if any, then suit_key, and at the end the party count followed by person and
// contact fields. Party fields carry a number as suffix, so the tests look that number up before
// reading them.
constexpr std::string_view kFrameSections[] = {"Judg", "Unch", "Moti", "File",
                                               "Prep", "Proc", "Rela"};

class SuitsFramesTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so db_ is constructed and this seeding runs
  // again before each test body.
  void SetUp() override {
    Seed(db_, "tbl_suits", {{"suit_key", "f1"}, {"suit_name", "본 사건"}});
    Seed(db_, "tbl_suits",
         {{"suit_key", "s2"},
          {"suit_num", "2023가단5"},
          {"suit_name", "부당이득"},
          {"suit_client", "갑"},
          {"suit_other", "을"}});
    // Both cases get one row of each kind, with the case key as prefix. A section that did not
    // filter by suit_key would show keys such as "s2-j1" beside "f1-j1" and fail the comparison.
    for (const char* key : {"f1", "s2"}) {
      const std::string k = key;
      Seed(db_, "tbl_judg_fixed", {{"judg_key", k + "-j1"}, {"suit_key", k}});
      Seed(db_, "tbl_unch_fixed", {{"unch_key", k + "-u1"}, {"suit_key", k}});
      Seed(db_, "tbl_motion_suit", {{"moti_key", k + "-m1"}, {"suit_key", k}});
      Seed(db_, "tbl_files_suit", {{"file_key", k + "-f1"}, {"suit_key", k}});
      Seed(db_, "tbl_prepare_suit", {{"prep_key", k + "-p1"}, {"suit_key", k}});
      Seed(db_, "tbl_proc_fixed", {{"proc_key", k + "-c1"}, {"suit_key", k}});
    }
    // With a second judg row and a second file row, the test also covers sections that hold more
    // than one row.
    Seed(db_, "tbl_judg_fixed", {{"judg_key", "f1-j2"}, {"suit_key", "f1"}});
    Seed(db_, "tbl_files_suit", {{"file_key", "f1-f2"}, {"suit_key", "f1"}});
    // The related case s2 exists, so the reply is expected to carry a description built from its
    // number, name and sides instead of this stored text.
    Seed(db_, "tbl_relate_suit",
         {{"rela_key", "r-exists"},
          {"suit_key", "f1"},
          {"rela_suit_key", "s2"},
          {"data", "저장된 내용"}});
    // No case has the key "gone", so there is nothing to describe and the stored text must come
    // through unchanged.
    Seed(db_, "tbl_relate_suit",
         {{"rela_key", "r-missing"},
          {"suit_key", "f1"},
          {"rela_suit_key", "gone"},
          {"data", "원래 내용"}});
    Seed(db_, "tbl_relate_suit", {{"rela_key", "r-null"}, {"suit_key", "f1"}, {"data", "메모"}});
    // This relation runs the other way: it belongs to s2 and points at f1. It must stay out of the
    // Rela section of f1, which selects by suit_key and not by rela_suit_key.
    Seed(db_, "tbl_relate_suit",
         {{"rela_key", "r-other"}, {"suit_key", "s2"}, {"rela_suit_key", "f1"}});

    // sp-a: person and contact; sp-b: no person, no contact; sp-c: person,
    // contact key without a contact.
    Seed(db_, "tbl_suit_per",
         {{"suit_per_key", "sp-a"},
          {"suit_key", "f1"},
          {"input_od", "3"},
          {"req_per", "의뢰인"},
          {"per_key", "pa"},
          {"work_key", "wa"}});
    // input_od is left out here, and the party test expects the reply to leave the field out for
    // this party too.
    Seed(db_, "tbl_suit_per",
         {{"suit_per_key", "sp-b"},
          {"suit_key", "f1"},
          {"req_per", "상대방"},
          {"per_key", "nobody"},
          {"work_key", ""}});
    Seed(db_, "tbl_suit_per",
         {{"suit_per_key", "sp-c"},
          {"suit_key", "f1"},
          {"req_per", "관계인"},
          {"per_key", "pc"},
          {"work_key", "w-missing"}});
    Seed(db_, "tbl_person",
         {{"per_key", "pa"},
          {"per_name", "홍길동"},
          {"branch_name", "본점"},
          {"per_addr_1", "서울시"},
          {"per_addr_2", "중구"}});
    // Only the name is filled, so this person adds a single per_name field to the reply, while
    // "pa" adds four fields.
    Seed(db_, "tbl_person", {{"per_key", "pc"}, {"per_name", "김철수"}});
    Seed(db_, "tbl_per_work",
         {{"per_key", "pa"},
          {"work_key", "wa"},
          {"work_name", "비서실"},
          {"work_phone", "02-1"},
          {"work_fax", "02-2"},
          {"work_dept", "법무"},
          {"work_position", "과장"},
          {"work_mobile", "010-3"},
          {"work_email", "a@b.kr"}});
    Seed(
        db_, "tbl_client",
        {{"cl_key", "c1"}, {"cl_kind", "개인"}, {"cl_name", "의뢰인 갑"}, {"cl_addr_1", "부산시"}});
  }

  // All three fields are sent on each call, with empty text for a client or contact that is not
  // named, so the tests cover empty values and not absent fields.
  DbReply Frames(const char* suit_key, const char* cl_key = "", const char* work_key = "") {
    FieldList fields;
    fields.Set("suit_key", suit_key);
    fields.Set("cl_key", cl_key);
    fields.Set("work_key", work_key);
    return db_.Call("viewFramesData", fields);
  }

  // The number under which the reply lists the party `suit_per_key`.
  static std::string NumberOf(const FieldList& reply, const std::string& suit_per_key) {
    // The tests do not assume which number a party gets. The upper limit 3 matches the three
    // parties seeded for f1 and has to grow if SetUp adds another.
    for (int n = 1; n <= 3; ++n) {
      if (reply.GetEntry("suit_per_key", n) == suit_per_key) return std::to_string(n);
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a value must still be returned.
    // With "0" the later lookups use names such as "input_od0".
    ADD_FAILURE() << suit_per_key << " is not listed";
    return "0";
  }

  PeopleTestDatabase db_{"qmx_suits_frames"};
};

TEST_F(SuitsFramesTest, SectionsHoldTheCaseRowsWithRelatedCasesDescribed) {
  const DbReply reply = Frames("f1");
  ASSERT_EQ(reply.Status(), "viewFramesData") << reply.line;
  std::map<std::string, MemoryTable> sections = ReplySections(reply, kFrameSections);
  const std::map<std::string, std::vector<std::string>> keys = {
      {"Judg", {"f1-j1", "f1-j2"}},
      {"Unch", {"f1-u1"}},
      {"Moti", {"f1-m1"}},
      {"File", {"f1-f1", "f1-f2"}},
      {"Prep", {"f1-p1"}},
      {"Proc", {"f1-c1"}},
      {"Rela", {"r-exists", "r-missing", "r-null"}}};
  const std::map<std::string, std::string> key_columns = {
      {"Judg", "judg_key"}, {"Unch", "unch_key"}, {"Moti", "moti_key"}, {"File", "file_key"},
      {"Prep", "prep_key"}, {"Proc", "proc_key"}, {"Rela", "rela_key"}};
  for (const auto& [section, expected] : keys) {
    // Row order within a section is not part of the check, so the found keys are sorted. The
    // expected lists above must therefore be written in sorted order.
    std::vector<std::string> found = ColumnTexts(sections[section], key_columns.at(section));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << section;
  }

  std::map<std::string, std::string> data;
  const std::vector<std::string> rela_keys = ColumnTexts(sections["Rela"], "rela_key");
  const std::vector<std::string> rela_data = ColumnTexts(sections["Rela"], "data");
  // Both columns come from the same table in row order, so equal indexes belong to the same
  // relation and the texts can be looked up by rela_key.
  for (size_t i = 0; i < rela_keys.size(); ++i) data[rela_keys[i]] = rela_data[i];
  EXPECT_EQ(data["r-exists"],
            "사건번호  :  2023가단5\r\n사 건 명  :  부당이득\r\n의뢰인  :  갑  상대방  :  을");
  EXPECT_EQ(data["r-missing"], "원래 내용");
  EXPECT_EQ(data["r-null"], "메모");
  // Only the reply is rewritten.
  EXPECT_EQ(Cp949ToUtf8(db_.One("select data from tbl_relate_suit where rela_key = 'r-exists'")),
            "저장된 내용");
}

TEST_F(SuitsFramesTest, PartiesComeWithTheirPersonsAndContacts) {
  const FieldList reply = Frames("f1").ReplyText();
  const std::string a = NumberOf(reply, "sp-a");
  const std::string b = NumberOf(reply, "sp-b");
  const std::string c = NumberOf(reply, "sp-c");
  EXPECT_EQ(reply.Get("SuitPerCnt"), "3");
  EXPECT_EQ(reply.Get("input_od" + a), "3");
  EXPECT_FALSE(reply.Has("input_od" + b));
  EXPECT_EQ(Utf8Field(reply, "req_per" + b), "상대방");
  EXPECT_EQ(reply.Get("suit_key" + c), "f1");
  // The contact key is replied as stored although no such contact exists; only the work_ detail
  // fields are missing for this party.
  EXPECT_EQ(reply.Get("work_key" + c), "w-missing");

  // The order is fixed: the count, the person fields of sp-a and sp-c, then the contact fields of
  // sp-a. sp-b adds nothing because neither its person nor a contact exists, and sp-c has no
  // contact fields.
  const std::vector<std::string> expected_tail = {
      "SuitPerCnt",        "per_name" + a,    "branch_name" + a, "per_addr_1" + a, "per_addr_2" + a,
      "per_name" + c,      "work_name" + a,   "work_phone" + a,  "work_fax" + a,   "work_dept" + a,
      "work_position" + a, "work_mobile" + a, "work_email" + a};
  const std::vector<std::string> names = FieldNames(reply);
  // Guards the iterator arithmetic below, which would step before the start of a reply with fewer
  // than 13 names.
  ASSERT_GE(names.size(), expected_tail.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - expected_tail.size(), names.end()),
            expected_tail);
  EXPECT_EQ(Utf8Field(reply, "per_addr_2" + a), "중구");
  EXPECT_EQ(Utf8Field(reply, "per_name" + c), "김철수");
  EXPECT_EQ(Utf8Field(reply, "work_position" + a), "과장");
  EXPECT_EQ(reply.Get("work_email" + a), "a@b.kr");
}

// The client's fields stand between the sections and the case key, only when
// a client is named; a contact that does not exist adds nothing.
TEST_F(SuitsFramesTest, ClientFieldsOnlyWhenAClientIsNamed) {
  // The second entry shows that a contact key without a client adds nothing, and the last that an
  // unknown client is no error. For "c1" only the columns filled in SetUp are expected, without
  // cl_key itself.
  const struct {
    const char* cl_key;
    const char* work_key;
    std::vector<std::string> between;  // the names between Rela and suit_key
  } cases[] = {
      {"", "", {}},
      {"", "wa", {}},
      {"c1", "no-such-contact", {"cl_kind", "cl_name", "cl_addr_1"}},
      {"no-such-client", "", {}},
  };
  for (const auto& c : cases) {
    const FieldList reply = Frames("f1", c.cl_key, c.work_key).ReplyText();
    // For "c1" this makes 7 section names, 3 client names and suit_key, so the first 11 names of
    // the reply are compared.
    std::vector<std::string> expected(std::begin(kFrameSections), std::end(kFrameSections));
    expected.insert(expected.end(), c.between.begin(), c.between.end());
    expected.push_back("suit_key");
    const std::vector<std::string> names = FieldNames(reply);
    ASSERT_GE(names.size(), expected.size()) << c.cl_key;
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected)
        << c.cl_key << " " << c.work_key;
  }
  EXPECT_EQ(Utf8Field(Frames("f1", "c1").ReplyText(), "cl_name"), "의뢰인 갑");
}

TEST_F(SuitsFramesTest, MissingCaseGivesEmptySectionsAndNoParties) {
  const DbReply reply = Frames("no-such-case");
  ASSERT_EQ(reply.Status(), "viewFramesData");
  std::map<std::string, MemoryTable> sections = ReplySections(reply, kFrameSections);
  for (std::string_view name : kFrameSections) {
    // Each section still has to describe its columns when it has no rows, so a reader can tell an
    // empty table from a missing one.
    EXPECT_EQ(sections[std::string(name)].RowCount(), 0u) << name;
    EXPECT_GT(sections[std::string(name)].FieldCount(), 0u) << name;
  }
  // The requested key is echoed even though no such case exists, and the count is an explicit "0".
  EXPECT_EQ(reply.ReplyText().Get("suit_key"), "no-such-case");
  EXPECT_EQ(reply.ReplyText().Get("SuitPerCnt"), "0");
  EXPECT_FALSE(reply.ReplyText().Has("suit_per_key1"));
}

}  // namespace
}  // namespace qmx::testing
