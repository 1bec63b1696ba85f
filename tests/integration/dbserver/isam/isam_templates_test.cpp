// The document templates through DsQMX over TCP: the system's set for the
// user "QMX" and the office's for everyone else, their descriptions, their
// files fetched by Seq or by kind, added, edited and deleted.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/memory_table_stream.h"
#include "isam_test_program.h"
#include "reply_reading.h"

namespace qmx::testing {
namespace {

// Template files are binary: zero bytes, line ends and bytes above 0x7F stay.
const std::string kSystemFile("SYS\0\r\n\xff\x81", 8);
// The length is given because the one-argument constructor would stop at the first zero byte:
// "OFFICE" is 6 bytes, and the zero and 0x01 make 8.
const std::string kOfficeFile("OFFICE\0\x01", 8);
const std::string kNewFile("NEW\r\n\0\xfe", 7);

// Seeds both sets under the same Seq 1, so a reply from the wrong set shows up as a different
// subject or file. Rows are seeded and checked through the store directly, past the program under
// test.
class IsamTemplatesTest : public IsamProgramTest {
 protected:
  void SetUp() override {
    // The base goes first because it makes the store and its tables, which the inserts below need.
    // The program is already running when they are written.
    IsamProgramTest::SetUp();
    AddDescription("tbl_qmb_infohmf", "1", "소장", "A1");
    AddFile("tbl_qmb_hmf", "1", kSystemFile);
    AddDescription("tbl_user_infohmf", "1", "사무소 소장", "A1");
    AddFile("tbl_user_hmf", "1", kOfficeFile);
    AddDescription("tbl_user_infohmf", "2", "파일 없는 양식", "B1");
  }

  void AddDescription(SqlFixed table, std::string_view seq, std::string_view subject,
                      std::string_view kind_code) {
    // The table name joins the statement as text, since a placeholder cannot stand for an
    // identifier; the values are bound. chk is set to 1 here, which the tests expect to read back
    // as "Y".
    Seed("insert into " + table +
             " (Seq, subject, content, kind, kind_detail, kind_code, grade, chk) "
             "values (?, ?, ?, ?, ?, ?, '1', 1)",
         {seq, Ko(subject), Ko("내용"), Ko("민사"), Ko("소장"), kind_code});
  }
  void AddFile(SqlFixed table, std::string_view seq, const std::string& bytes) {
    // Binds the content as bytes instead of going through Seed, which makes every parameter a text
    // one.
    const SqlParam params[] = {SqlParam::Text(seq), SqlParam::Bytes(bytes)};
    Store().Execute("insert into " + table + " (Seq, hmf) values (?, ?)", params);
  }

  // The stored file of `seq` in the office's set; nothing without a row.
  std::optional<std::string> OfficeFile(std::string_view seq) {
    const SqlParam params[] = {SqlParam::Text(seq)};
    const SqlResult rows = Store().Query("select hmf from tbl_user_hmf where Seq = ?", params);
    if (rows.rows.empty()) return std::nullopt;
    // A row with a null file gives "", so nullopt stands for a missing row alone.
    return rows.rows[0][0].value_or("");
  }
  // subject, kind_code and chk of `seq` in the office's set, in UTF-8; empty without a row.
  std::vector<std::string> OfficeDescription(std::string_view seq) {
    const SqlParam params[] = {SqlParam::Text(seq)};
    const SqlResult rows =
        Store().Query("select subject, kind_code, chk from tbl_user_infohmf where Seq = ?", params);
    if (rows.rows.empty()) return {};
    std::vector<std::string> values;
    for (const auto& value : rows.rows[0]) values.push_back(Cp949ToUtf8(value.value_or("")));
    return values;
  }

  static FieldList DescriptionFields(std::string_view user, std::string_view seq,
                                     std::string_view subject, std::string_view kind_code) {
    // There is no chk field here, so the value read back after an add or edit is not the client's
    // choice.
    return Fields({{"User", std::string(user)},
                   {"seq", std::string(seq)},
                   {"subject", Ko(subject)},
                   {"content", Ko("새 내용")},
                   {"kind", Ko("형사")},
                   {"kind_detail", Ko("고소장")},
                   {"kind_code", std::string(kind_code)},
                   {"grade", "2"}});
  }
};

TEST_F(IsamTemplatesTest, DescriptionsOfTheSetTheUserNames) {
  // The name is matched with its case: "qmx" gets the office's two templates just as "kim" and an
  // empty name do.
  const struct {
    const char* user;
    std::vector<std::string> subjects;
  } kCases[] = {{"QMX", {"소장"}},
                {"kim", {"사무소 소장", "파일 없는 양식"}},
                {"qmx", {"사무소 소장", "파일 없는 양식"}},
                {"", {"사무소 소장", "파일 없는 양식"}}};
  for (const auto& c : kCases) {
    const DbReply reply = Send("DocView", Fields({{"User", c.user}}));
    ASSERT_EQ(reply.Status(), "DocView") << c.user << reply.failure;
    const MemoryTable rows = ReadMemoryTableStream(reply.file);
    EXPECT_EQ(ColumnTexts(rows, "subject"), c.subjects) << c.user;
    for (const char* column :
         {"Seq", "content", "kind", "kind_detail", "kind_code", "grade", "chk"})
      EXPECT_TRUE(rows.FieldIndex(column).has_value()) << column;
  }
}

TEST_F(IsamTemplatesTest, FileBySeqComesRawWithTheClientsNames) {
  // Having no file is not an error: Seq 2, which has just a description, and Seq 7, which has no
  // row at all, both get a normal reply with an empty file.
  const struct {
    const char* user;
    const char* seq;
    std::string file;
  } kCases[] = {{"QMX", "1", kSystemFile},
                {"kim", "1", kOfficeFile},
                {"", "1", kOfficeFile},
                {"kim", "2", ""},  // a description without a file
                {"kim", "7", ""}};
  for (const auto& c : kCases) {
    const DbReply reply = Send("DocGet", Fields({{"User", c.user},
                                                 {"Seq", c.seq},
                                                 {"svFileName", Ko("소장.hwp")},
                                                 {"svFilePath", "C:\\QMB\\Doc"}}));
    ASSERT_EQ(reply.Status(), "getDocFile") << c.user << " " << c.seq << reply.failure;
    EXPECT_EQ(reply.file, c.file) << c.user << " " << c.seq;
    // FileSize is there when bytes follow and left out otherwise, so for the last two cases the
    // field itself must be missing, not zero.
    EXPECT_EQ(reply.fields.Has("FileSize"), !c.file.empty()) << c.user << " " << c.seq;
    EXPECT_EQ(ReplyLines(reply),
              (std::vector<std::string>{"svFileName=소장.hwp", "svFilePath=C:\\QMB\\Doc"}));
  }
}

// The first description of the kind that has a file gives it; those before
// it without one are passed over.
TEST_F(IsamTemplatesTest, FileByKindIsTheFirstDescriptionWithAFile) {
  // Seq 3 comes first for C1 but has no file, so the lookup must go on to Seq 4 and return
  // kNewFile.
  AddDescription("tbl_user_infohmf", "3", "파일 없음", "C1");
  AddDescription("tbl_user_infohmf", "4", "파일 있음", "C1");
  AddFile("tbl_user_hmf", "4", kNewFile);
  // An empty file is expected in two ways: B1 has a description in the office's set but no file,
  // and C1 has no description in the system's set at all.
  const struct {
    const char* user;
    const char* kind_code;
    std::string file;
  } kCases[] = {{"QMX", "A1", kSystemFile},
                {"kim", "A1", kOfficeFile},
                {"kim", "C1", kNewFile},
                {"kim", "B1", ""},
                {"QMX", "C1", ""}};
  for (const auto& c : kCases) {
    const DbReply reply = Send("DocGetFile", Fields({{"User", c.user},
                                                     {"kind_code", c.kind_code},
                                                     {"svFileName", "a.hwp"},
                                                     {"svFilePath", "D:\\"}}));
    ASSERT_EQ(reply.Status(), "getDocFile") << c.user << " " << c.kind_code << reply.failure;
    EXPECT_EQ(reply.file, c.file) << c.user << " " << c.kind_code;
    EXPECT_EQ(reply.ReplyText().Get("svFileName"), "a.hwp");
  }
}

TEST_F(IsamTemplatesTest, AddStoresTheDescriptionUncheckedAndItsFile) {
  const DbReply added =
      Send("DocAdd", DescriptionFields("kim", "10", "고소장 양식", "D1"), kNewFile);
  ASSERT_EQ(added.Status(), "DocAdd") << added.failure;
  EXPECT_EQ(added.fields.Get("FieldValue"), "10");  // the seq alone
  EXPECT_EQ(OfficeDescription("10"), (std::vector<std::string>{"고소장 양식", "D1", "N"}));
  EXPECT_EQ(OfficeFile("10"), kNewFile);
  EXPECT_TRUE(UploadsGone());

  const DbReply system = Send("DocAdd", DescriptionFields("QMX", "11", "시스템 양식", "D1"));
  ASSERT_EQ(system.Status(), "DocAdd") << system.failure;
  // Reads the system's table directly because OfficeDescription looks at the other set; the
  // subject is compared in code page 949, unconverted.
  const SqlResult rows = Store().Query("select subject from tbl_qmb_infohmf where Seq = 11");
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][0], Ko("시스템 양식"));
}

TEST_F(IsamTemplatesTest, AddWithoutUploadStoresTheDescriptionOnly) {
  const DbReply added = Send("DocAdd", DescriptionFields("", "12", "양식", "D1"));
  ASSERT_EQ(added.Status(), "DocAdd") << added.failure;
  EXPECT_EQ(OfficeDescription("12"), (std::vector<std::string>{"양식", "D1", "N"}));
  // nullopt instead of "" means that no file row is made at all, not one with empty content.
  EXPECT_EQ(OfficeFile("12"), std::nullopt);
}

// A seq whose description or file is taken, or that is no number, fails
// as a whole: nothing is added and the upload is gone all the same.
TEST_F(IsamTemplatesTest, AFailedAddLeavesNothingHalfDone) {
  AddFile("tbl_user_hmf", "5", kSystemFile);  // a file left without its description
  // "5" clashes with the file table alone, so its description could be stored before the file
  // insert fails; "1" clashes with both tables; "abc" and "" are not numbers.
  for (const char* seq : {"5", "1", "abc", ""}) {
    const DbReply added = Send("DocAdd", DescriptionFields("kim", seq, "덮어쓰기", "Z9"), kNewFile);
    EXPECT_EQ(added.Status(), "Error") << seq << added.failure;
    EXPECT_FALSE(added.fields.Has("FileSize"));
    EXPECT_TRUE(UploadsGone()) << seq;
  }
  EXPECT_EQ(OfficeDescription("1"), (std::vector<std::string>{"사무소 소장", "A1", "Y"}));
  EXPECT_EQ(OfficeFile("1"), kOfficeFile);
  EXPECT_TRUE(OfficeDescription("5").empty());
  EXPECT_EQ(OfficeFile("5"), kSystemFile);
  // Z9 is used by these four requests alone, so this finds a leftover description under whatever
  // Seq it may have been stored.
  EXPECT_TRUE(
      Store().Query("select Seq from tbl_user_infohmf where kind_code = 'Z9'").rows.empty());
}

TEST_F(IsamTemplatesTest, EditChangesTheDescriptionAndAFileThatExists) {
  const DbReply edited =
      Send("DocEdit", DescriptionFields("kim", "1", "고친 양식", "E1"), kNewFile);
  ASSERT_EQ(edited.Status(), "DocEdit") << edited.failure;
  EXPECT_EQ(ReplyLines(edited), std::vector<std::string>{"User=kim"});
  // chk is still "Y": an edit keeps the seeded mark, where an add starts at "N".
  EXPECT_EQ(OfficeDescription("1"), (std::vector<std::string>{"고친 양식", "E1", "Y"}));
  EXPECT_EQ(OfficeFile("1"), kNewFile);
  EXPECT_TRUE(UploadsGone());

  // No file is made for a description that has none; none given keeps the file.
  ASSERT_EQ(
      Send("DocEdit", DescriptionFields("kim", "2", "여전히 없음", "B1"), kSystemFile).Status(),
      "DocEdit");
  EXPECT_EQ(OfficeDescription("2"), (std::vector<std::string>{"여전히 없음", "B1", "Y"}));
  EXPECT_EQ(OfficeFile("2"), std::nullopt);
  ASSERT_EQ(Send("DocEdit", DescriptionFields("kim", "1", "파일 그대로", "E1")).Status(),
            "DocEdit");
  // The last edit carried no upload, so the bytes expected are those of the first edit, not the
  // seeded ones.
  EXPECT_EQ(OfficeFile("1"), kNewFile);
  EXPECT_TRUE(UploadsGone());
}

TEST_F(IsamTemplatesTest, DeleteRemovesDescriptionAndFileOfTheSet) {
  const DbReply deleted = Send("DocDel", Fields({{"User", "kim"}, {"seq", "1"}}));
  ASSERT_EQ(deleted.Status(), "DocDel") << deleted.failure;
  EXPECT_EQ(ReplyLines(deleted), std::vector<std::string>{"User=kim"});
  EXPECT_TRUE(OfficeDescription("1").empty());
  EXPECT_EQ(OfficeFile("1"), std::nullopt);
  // The system's template of the same Seq is another set's.
  EXPECT_EQ(Store().Query("select Seq from tbl_qmb_hmf where Seq = 1").rows.size(), 1u);

  // With no User field the request falls to the office's set, and with no user to echo the reply
  // has no lines. Seq 2 also shows that a template without a file row can be deleted.
  const DbReply anonymous = Send("DocDel", Fields({{"seq", "2"}}));
  ASSERT_EQ(anonymous.Status(), "DocDel") << anonymous.failure;
  EXPECT_TRUE(ReplyLines(anonymous).empty());
  EXPECT_TRUE(OfficeDescription("2").empty());
}

}  // namespace
}  // namespace qmx::testing
