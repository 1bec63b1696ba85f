// A user's document files through DsQMX over TCP: the stored bytes in the
// user-file folder, the rows beside them, and the search with its
// visibility by group right.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "common/pa_file.h"
#include "dsqmx_under_test.h"
#include "office/office_tables.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

// Drives a running DsQMX over TCP with requests on user documents, then checks the reply, the
// stored file and the database row against each other. The fixture creates this database and its
// tables through a root session, starts the server on a temporary folder, and drops the database
// after stopping it. Send builds each request, while Row and Stored look behind the server at the
// two places where a document lives. The tests cover the life of one document, keys and files that
// must be refused, and the search with its filters and group rights.
constexpr char kDatabase[] = "qmx_user_files";

// Today's date by the local clock of the test process, in the text form that the date columns give
// back.
std::string Today() {
  const SaveTime now = LocalSaveTime();
  return FormatDateText(DayNumberFromCivil({now.year, now.month, now.day}));
}

class UserFilesTest : public ::testing::Test {
 protected:
  // The server settings take the path of folder_, which works because folder_ is declared before
  // dsqmx_ and is therefore built first.
  UserFilesTest()
      : dsqmx_(DsQmxSettings{.local_db = true,
                             .server = {{"UserFileFolder", folder_.Path().string()}}}) {}

  void SetUp() override {
    const PrivateMariaDb& server = dsqmx_.Server();
    MySqlSession admin;
    // The first session names no database, since the one to be used may not exist yet. Dropping it
    // beforehand clears what an interrupted run may have left.
    admin.Connect({server.host, server.port, "", "root", server.root_password, ""});
    admin.Execute(SqlText("drop database if exists ") + kDatabase);
    admin.Execute(SqlText("create database ") + kDatabase);
    root_.Connect({server.host, server.port, "", "root", server.root_password, kDatabase});
    // The tables are in place before the server starts, so no request can meet an empty database.
    for (const SqlText& statement : SchemaStatements("")) root_.Execute(statement);
    ASSERT_TRUE(dsqmx_.Start());
  }
  void TearDown() override {
    // The server stops first, so that it is not working on the database while it is dropped.
    dsqmx_.Stop();
    root_.Execute(SqlText("drop database if exists ") + kDatabase);
  }

  // Sends a DBUse request with `fields` and, when given, an upload block.
  DbReply Send(std::string_view proc, const FieldList& fields,
               std::optional<std::string> upload = std::nullopt) {
    // The fields of the root login come ahead of those of the test in a single field block.
    const std::string field_value = RootFields(kDatabase) + fields.Text();
    // Without an upload the request line stands alone. With one, its byte size is added to the
    // line and the bytes follow directly; an upload of zero bytes would still announce its size.
    if (!upload) return Request(dsqmx_.Port(), RequestLine("DBUse", proc, field_value));
    return Request(
        dsqmx_.Port(),
        RequestLine("DBUse", proc, field_value, std::to_string(upload->size())) + *upload);
  }

  static FieldList DocumentFields(std::string_view key, std::string_view content) {
    FieldList fields;
    fields.Set("user_key", key);
    fields.Set("suit_kind", Ko("민사"));
    fields.Set("doc_name", Ko("계약서"));
    fields.Set("doc_ext", "hwp");
    fields.Set("doc_content", content);
    fields.Set("write_user", "kim");
    fields.Set("view_type", "ALL");
    return fields;
  }

  // The row of `key`: column name -> value; empty when there is none.
  std::map<std::string, std::string> Row(std::string_view key) {
    const SqlParam params[] = {SqlParam::Text(key)};
    const SqlResult result = root_.Query("select * from tbl_user_files where user_key = ?", params);
    // A null column is turned into empty text here, so a test cannot tell the two apart through
    // this map.
    std::map<std::string, std::string> row;
    if (result.rows.empty()) return row;
    for (size_t i = 0; i < result.columns.size(); ++i)
      row[result.columns[i].name] = result.rows[0][i].value_or("");
    return row;
  }

  // The key itself is the file name, without an extension or subfolder.
  std::filesystem::path Stored(std::string_view key) const { return folder_.Path() / key; }

  // Keep this ahead of dsqmx_: members are built in this order and destroyed in reverse, so the
  // folder outlives the server that uses it.
  test::TempFolder folder_;
  DsQmxUnderTest dsqmx_;
  MySqlSession root_;
};

TEST_F(UserFilesTest, DocumentIsStoredReplacedOpenedAndDeleted) {
  const std::string key = "{5C1E0A34-1111-4E2B-9A57-0C7D2B9F4A10}";
  // The character 4 separates packed lines. The add turns this text into two lines that each end
  // in a line break.
  const std::string packed = Ko("첫 줄") + "\x04" + Ko("둘째 줄");

  DbReply added = Send("addUserFile", DocumentFields(key, packed), "first bytes");
  ASSERT_TRUE(added.Received()) << added.failure;
  EXPECT_EQ(added.Status(), "addUserFile");
  EXPECT_TRUE(added.ReplyText().Empty());
  EXPECT_EQ(test::ReadTextFile(Stored(key)), "first bytes");
  // A stored document is for the service account only.
  EXPECT_EQ(std::filesystem::status(Stored(key)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::map<std::string, std::string> row = Row(key);
  EXPECT_EQ(row["doc_content"], Ko("첫 줄") + "\r\n" + Ko("둘째 줄") + "\r\n");
  EXPECT_EQ(row["doc_name"], Ko("계약서"));
  EXPECT_EQ(row["write_date"], Today());
  EXPECT_EQ(row["edit_date"], Today());
  // The upload passes through a temporary file with this ending, and none may remain once the
  // request is answered.
  EXPECT_TRUE(dsqmx_.Installation().TempFiles(".$$$").empty());

  DbReply edited = Send("editUserFile", DocumentFields(key, packed), "second");
  EXPECT_EQ(edited.Status(), "editUserFile");
  EXPECT_TRUE(edited.ReplyText().Empty());
  EXPECT_EQ(test::ReadTextFile(Stored(key)), "second");
  // The edit stores the content as it was sent, with the separator still in it, unlike the add
  // above.
  EXPECT_EQ(Row(key)["doc_content"], packed);

  FieldList open;
  open.Set("user_key", key);
  open.Set("svFileName", Ko("계약서.hwp"));
  open.Set("svFilePath", "C:\\Docs\\");
  open.Set("OpenCmd", "Open");
  open.Set("NewFileName", "copy.hwp");
  DbReply opened = Send("getSaveUserFileSuit", open);
  EXPECT_EQ(opened.Status(), "getSaveUserFileSuit");
  EXPECT_EQ(opened.file, "second");
  // The reply repeats the fields of the request. They are set here in the order of this list, in
  // which user_key comes fourth, although the request sent it first.
  FieldList repeated;
  for (const char* name : {"svFileName", "svFilePath", "OpenCmd", "user_key", "NewFileName"})
    repeated.Set(name, open.Get(name));
  EXPECT_EQ(opened.ReplyText(), repeated);
  // Opening sends the content and leaves the stored file as it was.
  EXPECT_EQ(test::ReadTextFile(Stored(key)), "second");

  // One key whose file is gone: no error, both rows go.
  ASSERT_EQ(Send("addUserFile", DocumentFields("no-file", ""), "x").Status(), "addUserFile");
  // Removes the file behind the server's back, so that only the row is left for the delete to
  // find.
  std::filesystem::remove(Stored("no-file"));
  // The keys to delete travel as bare lines, not as named fields.
  FieldList keys;
  keys.AddLine(key);
  keys.AddLine("no-file");
  DbReply deleted = Send("delUserFile", keys);
  EXPECT_EQ(deleted.Status(), "delUserFile");
  EXPECT_FALSE(std::filesystem::exists(Stored(key)));
  EXPECT_TRUE(Row(key).empty());
  EXPECT_TRUE(Row("no-file").empty());
}

// A missing file, and a link in the folder (which would send whatever it
// points at), are both answered "File=Error" without a result file.
TEST_F(UserFilesTest, OpeningAMissingFileOrALinkSendsNoResultFile) {
  // The target lies outside the document folder, so its text could reach the reply only by
  // following the link.
  test::TempFolder outside;
  test::WriteTextFile(outside.Path() / "secret", "not a stored document");
  std::filesystem::create_symlink(outside.Path() / "secret", Stored("linked"));
  for (const char* key : {"never-stored", "linked"}) {
    FieldList open;
    open.Set("user_key", key);
    DbReply opened = Send("getSaveUserFileSuit", open);
    EXPECT_EQ(opened.Status(), "getSaveUserFileSuit") << key;
    EXPECT_EQ(opened.ReplyText().Get("File"), "Error") << key;
    EXPECT_EQ(opened.ReplyText().Get("user_key"), key);
    // Either no size or a size of 0 is accepted, as both mean that no file follows.
    EXPECT_TRUE(opened.fields.Get("FileSize").empty() || opened.fields.Get("FileSize") == "0")
        << key;
    EXPECT_TRUE(opened.file.empty()) << key;
  }
}

// A key that is no plain file name never reaches the file system, yet the
// row is written and the upload does not stay behind.
TEST_F(UserFilesTest, PathLikeKeysAreRefusedByTheFileStep) {
  struct Case {
    const char* proc;
    std::string key;
  };
  const Case cases[] = {{"addUserFile", "../qmx-escaped"},
                        {"addUserFile", "a/b"},
                        {"addUserFile", ".."},
                        {"editUserFile", "../qmx-escaped"}};
  // With this subfolder present, a/b would be a writable path, so the refusal must come from the
  // key and not from a missing folder.
  std::filesystem::create_directory(folder_.Path() / "a");
  // Rows stay between the cases, so the edit finds the row that the first add wrote under the same
  // key.
  for (const Case& c : cases) {
    DbReply reply = Send(c.proc, DocumentFields(c.key, ""), "upload");
    EXPECT_EQ(reply.Status(), c.proc) << c.key;
    EXPECT_EQ(reply.ReplyText().Get("doc_save"), "UpError") << c.key;
    EXPECT_FALSE(Row(c.key).empty()) << c.key;
    EXPECT_TRUE(dsqmx_.Installation().TempFiles(".$$$").empty()) << c.key;
  }
  // The key ../qmx-escaped would lead to this path next to the folder, had it been joined to the
  // folder and followed.
  EXPECT_FALSE(std::filesystem::exists(folder_.Path().parent_path() / "qmx-escaped"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "a" / "b"));
}

// A missing upload is reported in doc_save while the status still names the operation, and the row
// is written without a file beside it.
TEST_F(UserFilesTest, AddWithoutUploadSaysUpErrorAndWritesTheRow) {
  DbReply reply = Send("addUserFile", DocumentFields("plain", ""));
  EXPECT_EQ(reply.Status(), "addUserFile");
  EXPECT_EQ(reply.ReplyText().Get("doc_save"), "UpError");
  EXPECT_EQ(Row("plain")["user_key"], "plain");
  EXPECT_FALSE(std::filesystem::exists(Stored("plain")));
}

// kim: g1 with the schedule right, g2 without; park: g2 with it; lee: no group.
TEST_F(UserFilesTest, SearchAppliesKindsDatesTextAndVisibility) {
  const char* const members[][3] = {{"g1", "kim", "Y"}, {"g2", "kim", "N"}, {"g2", "park", "Y"}};
  for (const auto& member : members) {
    const SqlParam params[] = {SqlParam::Text(member[0]), SqlParam::Text(member[1]),
                               SqlParam::Text(member[2])};
    root_.Execute("insert into tbl_group_user (groupId, userId, chkSch) values (?, ?, ?)", params);
  }
  struct Document {
    const char* key;
    const char* kind;
    const char* name;
    const char* writer;
    const char* view_type;
    const char* view_group;
    const char* date;
  };
  // Each row stands for one way to be seen. f1 is open to everyone, f2 and f3 belong to a group,
  // and f4 is kim's own as well as a group's. f5, without a view type, and f6, of type USER, are
  // found by their writers only. So kim misses f3, because kim's right in g2 is N, and park finds
  // f4 through g2.
  const Document documents[] = {
      {"f1", "민사", "계약서", "park", "ALL", "", "2024-01-10"},
      {"f2", "형사", "고소장", "park", "GRP", "g1", "2024-02-10"},
      {"f3", "가사", "합의서", "park", "GRP", "g2", "2024-03-10"},
      {"f4", "행정", "계약 해지", "kim", "GRP", "g2", "2024-04-10"},
      {"f5", "민사", "메모", "park", "", "", "2024-05-10"},
      {"f6", "기타", "소장", "lee", "USER", "", "2024-06-10"},
  };
  for (const Document& d : documents) {
    const SqlParam params[] = {SqlParam::Text(d.key),       SqlParam::Text(Ko(d.kind)),
                               SqlParam::Text(Ko(d.name)),  SqlParam::Text(d.writer),
                               SqlParam::Text(d.view_type), SqlParam::Text(d.view_group),
                               SqlParam::Text(d.date)};
    root_.Execute(
        "insert into tbl_user_files (user_key, suit_kind, doc_name, write_user, view_type,"
        " view_group, write_date) values (?, ?, ?, ?, ?, ?, ?)",
        params);
  }

  struct Search {
    std::string user, kinds, date1, date2, text;
    std::set<std::string> expected;
  };
  // The last kind has no percent mark after it, while other cases end in one; both forms must give
  // the same reading.
  const std::string six = Ko("민사%형사%가사%행정%기타%신청");
  // A lone percent mark names no kind and filters nothing, like an empty list. The dates include
  // both ends, as f4 on 2024-04-10 shows, but apply only as a pair: with the first alone, f1 of
  // January is back. The text is looked for in the name, and an underscore stands for itself; as a
  // wildcard it would match the name of f1.
  const Search searches[] = {
      {"kim", six, "", "", "", {"f1", "f2", "f4"}},
      {"kim", "%", "", "", "", {"f1", "f2", "f4"}},
      {"kim", Ko("민사%형사"), "", "", "", {"f1", "f2"}},
      {"kim", Ko("행정%"), "", "", "", {"f4"}},
      {"kim", "", "2024-02-01", "2024-04-10", "", {"f2", "f4"}},
      {"kim", "", "2024-02-01", "", "", {"f1", "f2", "f4"}},
      {"kim", "", "", "", Ko("계약"), {"f1", "f4"}},
      {"lee", "", "", "", "", {"f1", "f6"}},
      {"kim", "", "", "", Ko("계_서"), {}},
      {"park", six, "", "", "", {"f1", "f2", "f3", "f4", "f5"}},
  };
  for (const Search& s : searches) {
    FieldList fields;
    fields.Set("write_user", s.user);
    fields.Set("suit_kind", s.kinds);
    fields.Set("write_date1", s.date1);
    fields.Set("write_date2", s.date2);
    fields.Set("sch_text", s.text);
    DbReply reply = Send("findUserFile", fields);
    ASSERT_EQ(reply.Status(), "findUserFile") << s.user << " " << s.kinds;
    // UserFile carries the byte length of the table stream.
    EXPECT_EQ(reply.ReplyText().Get("UserFile"), std::to_string(reply.file.size()));
    const MemoryTable table = ReadMemoryTableStream(reply.file);
    const std::optional<size_t> key_field = table.FieldIndex("user_key");
    ASSERT_TRUE(key_field.has_value());
    EXPECT_EQ(table.FieldCount(), 12u);
    // A set, because these cases do not fix the order of the rows.
    std::set<std::string> keys;
    for (size_t row = 0; row < table.RowCount(); ++row) keys.insert(table.GetText(row, *key_field));
    EXPECT_EQ(keys, s.expected) << s.user << " kinds=" << s.kinds << " dates=" << s.date1 << ".."
                                << s.date2 << " text=" << s.text;
  }
}

}  // namespace
}  // namespace qmx::testing
