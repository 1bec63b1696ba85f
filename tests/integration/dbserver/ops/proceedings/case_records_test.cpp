// Procedures, preparations, related cases, case documents with their stored
// files, and the subject lists, through DsQMX over TCP.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "dsqmx_process.h"
#include "people_test_database.h"
#include "sql/sql_text.h"
#include "suit_test_rows.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

// A row as column -> value in UTF-8 ("" for NULL); empty when there is none.
using Row = std::map<std::string, std::string>;

// Two lines as the client packs them, and as they are stored.
const std::string kPacked = Ko("첫 줄") + "\x04" + "second";
constexpr char kStoredLines[] = "첫 줄\r\nsecond\r\n";

class CaseRecordsTest : public ::testing::Test {
 protected:
  // Stored files need the office database on this machine and a folder.
  CaseRecordsTest()
      : db_("qmx_case_records",
            DsQmxSettings{.local_db = true,
                          .server = {{"UserFileFolder", folder_.Path().string()}}}) {}

  // A DBUse request with `fields` and, when given, an upload block.
  DbReply Send(std::string_view proc, const FieldList& fields,
               std::optional<std::string> upload = std::nullopt) {
    if (!upload) return db_.Call(proc, fields);
    const std::string field_value = fields.Text() + db_.RootFieldsText();
    return Request(
        db_.Installation().Port(),
        RequestLine("DBUse", proc, field_value, std::to_string(upload->size())) + *upload);
  }

  Row Read(std::string_view table, std::string_view key_column, std::string_view key) {
    const SqlParam params[] = {SqlParam::Text(key)};
    const SqlResult result = db_.Query("select * from " + QuoteIdentifier(table) + " where " +
                                           QuoteIdentifier(key_column) + " = ?",
                                       params);
    Row row;
    if (result.rows.empty()) return row;
    for (size_t i = 0; i < result.columns.size(); ++i)
      row[result.columns[i].name] = Cp949ToUtf8(result.rows[0][i].value_or(""));
    return row;
  }
  std::set<std::string> Keys(std::string_view table, std::string_view key_column) {
    const SqlResult result =
        db_.Query("select " + QuoteIdentifier(key_column) + " from " + QuoteIdentifier(table));
    std::set<std::string> keys;
    for (const auto& row : result.rows) keys.insert(row[0].value_or(""));
    return keys;
  }
  Row Document(std::string_view key) { return Read("tbl_files_suit", "file_key", key); }

  std::filesystem::path Stored(std::string_view key) const { return folder_.Path() / key; }
  std::optional<std::string> StoredBytes(std::string_view key) const {
    if (!std::filesystem::exists(Stored(key))) return std::nullopt;
    return test::ReadTextFile(Stored(key));
  }

  // The request of _addFile or _editFile, without save_type.
  static FieldList DocumentFields(std::string_view key, std::string_view doc_exist) {
    FieldList fields;
    fields.Set("suit_key", "s1");
    fields.Set("file_key", key);
    fields.Set("file_date", "2024-05-02");
    fields.Set("date_type", Ko("제출일"));
    fields.Set("doc_name", Ko("준비서면"));
    fields.Set("doc_ext", "hwp");
    fields.Set("doc_content", kPacked);
    fields.Set("doc_exist", doc_exist);
    return fields;
  }

  test::TempFolder folder_;
  PeopleTestDatabase db_;
};

// The three kinds differ only in table, key and columns; each is added with
// its texts unpacked, changed with write_date kept, and deleted by key.
TEST_F(CaseRecordsTest, PlainRowsAreAddedEditedAndDeleted) {
  struct Kind {
    const char* name;  // the operations are _add, _edit and _del + name
    const char* table;
    const char* key;
    const char* plain;  // the one column that is no multi-line text
    std::vector<const char*> texts;
    bool key_lines;  // deleted by a list of keys; otherwise by the key field
    std::set<std::string> left;
  };
  const Kind kinds[] = {
      {"Proc",
       "tbl_proc_fixed",
       "proc_key",
       "proc_date",
       {"c_content", "l_content", "j_content"},
       true,
       {"k3"}},
      {"Prep",
       "tbl_prepare_suit",
       "prep_key",
       "prep_date",
       {"c_content", "l_content"},
       false,
       {"k2", "k3"}},
      {"Rela", "tbl_relate_suit", "rela_key", "rela_suit_key", {"note"}, true, {"k3"}},
  };
  const std::string today = TodayText();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (const char* key : {"k1", "k2", "k3"}) {
      FieldList add;
      add.Set("suit_key", "s1");
      add.Set(kind.key, key);
      add.Set(kind.plain, "2024-03-01");
      for (const char* text : kind.texts) add.Set(text, kPacked);
      const DbReply added = Send(std::string("add") + kind.name, add);
      ASSERT_TRUE(added.Received()) << added.failure;
      ASSERT_EQ(added.Status(), std::string("add") + kind.name);
      EXPECT_TRUE(added.ReplyText().Empty());
    }
    Row row = Read(kind.table, kind.key, "k1");
    EXPECT_EQ(row["suit_key"], "s1");
    EXPECT_EQ(row[kind.plain], "2024-03-01");
    for (const char* text : kind.texts) EXPECT_EQ(row[text], kStoredLines) << text;
    EXPECT_EQ(row["write_date"], today);
    EXPECT_EQ(row["edit_date"], today);

    // Dated back, so that the edit shows what it writes and what it keeps.
    db_.Execute("update " + QuoteIdentifier(kind.table) +
                " set write_date = '2000-01-01', edit_date = '2000-01-01'");
    FieldList edit;
    edit.Set(kind.key, "k1");
    edit.Set("suit_key", "moved");
    edit.Set(kind.plain, "2024-04-01");
    for (const char* text : kind.texts) edit.Set(text, Ko("고침") + "\x04");
    const DbReply edited = Send(std::string("edit") + kind.name, edit);
    EXPECT_EQ(edited.Status(), std::string("edit") + kind.name);
    EXPECT_TRUE(edited.ReplyText().Empty());
    row = Read(kind.table, kind.key, "k1");
    EXPECT_EQ(row["suit_key"], "s1");
    EXPECT_EQ(row[kind.plain], "2024-04-01");
    for (const char* text : kind.texts) EXPECT_EQ(row[text], "고침\r\n\r\n") << text;
    EXPECT_EQ(row["write_date"], "2000-01-01");
    EXPECT_EQ(row["edit_date"], today);
    EXPECT_EQ(Read(kind.table, kind.key, "k2")[kind.plain], "2024-03-01");

    FieldList del;
    if (kind.key_lines) {
      del.AddLine("k1");
      del.AddLine("k2");
      del.AddLine("not-a-key");
    } else {
      del.Set(kind.key, "k1");
    }
    const DbReply deleted = Send(std::string("del") + kind.name, del);
    EXPECT_EQ(deleted.Status(), std::string("del") + kind.name);
    EXPECT_TRUE(deleted.ReplyText().Empty());
    EXPECT_EQ(Keys(kind.table, kind.key), kind.left);
  }
}

// doc_exist decides whether the upload is stored; a stored document reads
// back byte for byte, and no upload stays behind in Temp.
TEST_F(CaseRecordsTest, AddFileStoresTheUploadWhenTheRowSaysSo) {
  const std::string bytes("PK\x03\x04\0\r\n\xff\xfe end", 13);
  struct Case {
    const char* key;
    const char* doc_exist;
    std::optional<std::string> upload;
    const char* exist;     // the row's doc_exist
    const char* doc_save;  // the reply's
  };
  const Case cases[] = {
      {"stored", "True", bytes, "Y", ""},
      {"stored-by-number", "-1", std::string("x"), "Y", ""},
      {"no-upload", "true", std::nullopt, "N", "UpError"},
      {"not-wanted", "False", std::string("unwanted"), "N", ""},
      {"absent-flag", "", std::string("unwanted"), "N", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const DbReply reply = Send("addFile", DocumentFields(c.key, c.doc_exist), c.upload);
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "addFile");
    EXPECT_EQ(reply.ReplyText().Get("doc_save"), c.doc_save);
    Row row = Document(c.key);
    EXPECT_EQ(row["doc_exist"], c.exist);
    EXPECT_EQ(row["suit_key"], "s1");
    EXPECT_EQ(row["doc_name"], "준비서면");
    EXPECT_EQ(row["date_type"], "제출일");
    EXPECT_EQ(row["doc_content"], kStoredLines);
    EXPECT_EQ(row["write_date"], TodayText());
    EXPECT_EQ(row["edit_date"], TodayText());
    EXPECT_EQ(StoredBytes(c.key), std::string_view(c.exist) == "Y" ? c.upload : std::nullopt);
    EXPECT_TRUE(db_.Installation().WaitUntilNoTempFiles(".$$$"));
  }

  FieldList open;
  open.Set("file_key", "stored");
  open.Set("svFileName", Ko("준비서면.hwp"));
  open.Set("svFilePath", "C:\\Docs\\");
  open.Set("OpenCmd", "Open");
  open.Set("NewFileName", "copy.hwp");
  const DbReply opened = Send("getSaveFileSuit", open);
  EXPECT_EQ(opened.Status(), "getSaveFileSuit");
  EXPECT_EQ(opened.file, bytes);
  FieldList echoed;
  for (const char* name : {"svFileName", "svFilePath", "OpenCmd", "file_key", "NewFileName"})
    echoed.Set(name, open.Get(name));
  EXPECT_EQ(opened.ReplyText(), echoed);
  EXPECT_EQ(StoredBytes("stored"), bytes);
}

// An add under a key that another document already has fails, and that
// document keeps its bytes.
TEST_F(CaseRecordsTest, AddFileUnderATakenKeyLeavesTheOwnersFileAlone) {
  ASSERT_EQ(Send("addFile", DocumentFields("taken", "True"), "owner's bytes").Status(), "addFile");
  const DbReply again = Send("addFile", DocumentFields("taken", "True"), "intruder");
  ASSERT_TRUE(again.Received()) << again.failure;
  EXPECT_EQ(again.Status(), "Error");
  EXPECT_EQ(StoredBytes("taken"), "owner's bytes");
  EXPECT_EQ(Document("taken")["doc_exist"], "Y");
  EXPECT_TRUE(db_.Installation().WaitUntilNoTempFiles(".$$$"));
}

// save_type picks the file step; the row is rewritten in every case, its
// content as it arrives.
TEST_F(CaseRecordsTest, EditFileFollowsTheSaveType) {
  struct Case {
    const char* save_type;
    const char* doc_exist;
    bool had_file;
    std::optional<std::string> upload;
    const char* reply_name;  // the one reply field expected, or ""
    const char* reply_value;
    std::optional<std::string> bytes_after;
    const char* exist_after;
  };
  const Case cases[] = {
      {"SaveSv", "True", true, std::string("new bytes"), "", "", "new bytes", "Y"},
      {"SaveRv", "True", false, std::string("first bytes"), "", "", "first bytes", "Y"},
      {"SaveSv", "True", true, std::nullopt, "doc_save", "UpError", "old bytes", "N"},
      {"DelSv", "False", true, std::nullopt, "", "", std::nullopt, "N"},
      {"DelSv", "False", false, std::nullopt, "doc_del", "Fail", std::nullopt, "N"},
      {"Keep", "True", true, std::string("ignored"), "", "", "old bytes", "Y"},
      {"", "True", true, std::nullopt, "", "", "old bytes", "Y"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string key = "doc" + std::to_string(++n);
    SCOPED_TRACE(key + " " + c.save_type);
    Seed(db_, "tbl_files_suit",
         {{"file_key", key},
          {"suit_key", "s1"},
          {"doc_name", "old"},
          {"doc_exist", c.had_file ? "Y" : "N"},
          {"write_date", "2000-01-01"},
          {"edit_date", "2000-01-01"}});
    if (c.had_file) test::WriteTextFile(Stored(key), "old bytes");

    FieldList edit = DocumentFields(key, c.doc_exist);
    edit.Set("save_type", c.save_type);
    const DbReply reply = Send("editFile", edit, c.upload);
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "editFile");
    FieldList expected;
    if (*c.reply_name != '\0') expected.Set(c.reply_name, c.reply_value);
    EXPECT_EQ(reply.ReplyText(), expected);
    EXPECT_EQ(StoredBytes(key), c.bytes_after);
    Row row = Document(key);
    EXPECT_EQ(row["doc_exist"], c.exist_after);
    EXPECT_EQ(row["doc_name"], "준비서면");
    EXPECT_EQ(row["doc_content"], Cp949ToUtf8(kPacked));
    EXPECT_EQ(row["doc_ext"], "hwp");
    EXPECT_EQ(row["file_date"], "2024-05-02");
    EXPECT_EQ(row["write_date"], "2000-01-01");
    EXPECT_EQ(row["edit_date"], TodayText());
    EXPECT_TRUE(db_.Installation().WaitUntilNoTempFiles(".$$$"));
  }
}

// A key whose file is already gone is no error; another case's document
// stays with its file.
TEST_F(CaseRecordsTest, DelFileRemovesStoredFilesAndRows) {
  for (const char* key : {"f1", "f2", "f3"})
    Seed(db_, "tbl_files_suit", {{"file_key", key}, {"suit_key", "s1"}, {"doc_exist", "Y"}});
  test::WriteTextFile(Stored("f1"), "one");
  test::WriteTextFile(Stored("f3"), "three");

  FieldList keys;
  keys.AddLine("f1");
  keys.AddLine("f2");
  const DbReply reply = Send("delFile", keys);
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "delFile");
  EXPECT_TRUE(reply.ReplyText().Empty());
  EXPECT_EQ(Keys("tbl_files_suit", "file_key"), std::set<std::string>{"f3"});
  EXPECT_FALSE(StoredBytes("f1").has_value());
  EXPECT_EQ(StoredBytes("f3"), "three");
}

// With a row that claims a file and without any row alike.
TEST_F(CaseRecordsTest, OpeningWithoutAStoredFileSaysFileError) {
  Seed(db_, "tbl_files_suit", {{"file_key", "lost"}, {"doc_exist", "Y"}});
  for (const char* key : {"lost", "never-added"}) {
    FieldList open;
    open.Set("file_key", key);
    open.Set("OpenCmd", "Open");
    const DbReply reply = Send("getSaveFileSuit", open);
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "getSaveFileSuit") << key;
    FieldList expected;
    expected.Set("OpenCmd", "Open");
    expected.Set("file_key", key);
    expected.Set("File", "Error");
    EXPECT_EQ(reply.ReplyText(), expected) << key;
    EXPECT_TRUE(reply.file.empty()) << key;
    EXPECT_TRUE(reply.fields.Get("FileSize").empty() || reply.fields.Get("FileSize") == "0");
  }
}

// Subjects in use that the client's standard list lacks come first, in
// ascending order, then the list as it was sent. A standard subject with a
// blank inside is matched whole.
TEST_F(CaseRecordsTest, SubjectListsAddTheSubjectsInUse) {
  struct Case {
    const char* what;
    std::vector<const char*> moti, judg, unch;  // in use; "" is an empty subject
    const char* request_moti;
    const char* request_judg;
    const char* request_unch;
    const char* reply_moti;
    const char* reply_judg;
    const char* reply_unch;
  };
  const Case cases[] = {
      {"standard B in use beside C", {"B", "C", "C", ""}, {}, {}, "A%B", "", "", "C%A%B", "", ""},
      {"only standard subjects in use", {"A", "B"}, {}, {}, "A%B", "", "", "A%B", "", ""},
      {"nothing in use", {}, {}, {}, "A%B", "변론", "항소", "A%B", "변론", "항소"},
      {"standard subjects compared word by word",
       {},
       {"변론 기일", "변론", "선고"},
       {},
       "",
       "변론 기일%조정",
       "",
       "",
       "변론 기일%선고%변론 기일%조정",
       ""},
      {"no standard list", {}, {}, {"항소", "상고"}, "", "", "", "", "", "상고%항소%"},
  };
  struct Table {
    const char* table;
    const char* key;
    const char* column;
  };
  const Table tables[] = {{"tbl_motion_suit", "moti_key", "subject"},
                          {"tbl_judg_fixed", "judg_key", "judg_kind"},
                          {"tbl_unch_fixed", "unch_key", "unch_kind"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<const char*>* in_use[] = {&c.moti, &c.judg, &c.unch};
    for (size_t t = 0; t < 3; ++t) {
      db_.Execute(SqlText("delete from ") + QuoteIdentifier(tables[t].table));
      // A row without a subject is never listed.
      Seed(db_, tables[t].table, {{tables[t].key, "null-subject"}});
      int n = 0;
      for (const char* subject : *in_use[t]) {
        const std::string key = "row" + std::to_string(++n);
        Seed(db_, tables[t].table, {{tables[t].key, key}, {tables[t].column, subject}});
      }
    }
    FieldList request;
    request.Set("Moti", Ko(c.request_moti));
    request.Set("Judg", Ko(c.request_judg));
    request.Set("Unch", Ko(c.request_unch));
    const DbReply reply = Send("getMotiSubject", request);
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "getMotiSubject");
    FieldList expected;
    expected.Set("Moti", Ko(c.reply_moti));
    expected.Set("Judg", Ko(c.reply_judg));
    expected.Set("Unch", Ko(c.reply_unch));
    EXPECT_EQ(Cp949ToUtf8(reply.ReplyText().Text()), Cp949ToUtf8(expected.Text()));
  }
}

}  // namespace
}  // namespace qmx::testing
