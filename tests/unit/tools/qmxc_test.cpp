// Runs the staged qmxc program against a stand-in database server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/memory_table.h"
#include "common/memory_table_stream.h"
#include "common/wire_codec.h"
#include "fake_db_server.h"
#include "test_support.h"

namespace qmx {
namespace {

using test::FakeDbServer;
using After = FakeDbServer::AfterAnswer;

using test::ToolRun;

// Builds a reply with the request encoder: "End", the status, the size of the result file and the
// text, closed by CR LF. The size stays empty when no result file follows.
std::string ReplyLine(std::string_view status, std::string_view text,
                      std::string_view file_size = "") {
  return EncodeRequestLine("End", status, file_size, text) + "\r\n";
}

// Announces the size of `result` in bytes and puts those bytes straight after the line end. For
// "doc" the line says 3 and three bytes follow.
std::string ReplyWithResult(std::string_view status, std::string_view text,
                            const std::string& result) {
  return ReplyLine(status, text, std::to_string(result.size())) + result;
}

// A port on which nothing listens.
int ClosedPort() {
  // Binding to port 0 lets the system pick a free port. The acceptor closes when the function
  // returns, so the number is left with no listener behind it.
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// Two rows that bring out the special cells of the printed table: a memo with a line break, a
// blob, and a second row whose name, birth, photo and memo are never set and so print as NULL.
// Columns are addressed by the order of the AddField calls.
std::string UsersStream() {
  MemoryTable table;
  table.AddField("user_id", FieldType::kText, 20);
  table.AddField("user_name", FieldType::kText, 10);
  table.AddField("birth", FieldType::kDate);
  table.AddField("active", FieldType::kBoolean);
  table.AddField("photo", FieldType::kBlob);
  table.AddField("memo", FieldType::kMemo);
  const size_t kim = table.AppendRow();
  table.SetText(kim, 0, "kim");
  table.SetText(kim, 1, Ko("김민준"));
  table.SetDate(kim, 2, ParseDateText("1980-01-02"));
  table.SetBool(kim, 3, true);
  table.SetBlob(kim, 4, "abc");
  table.SetText(kim, 5, Ko("첫 줄\r\n둘째 줄"));
  const size_t lee = table.AppendRow();
  table.SetText(lee, 0, "lee");
  table.SetBool(lee, 3, false);
  return WriteMemoryTableStream(table);
}

// One row with the field types that UsersStream does not have: integer, float, and date with time.
std::string GroupsStream() {
  MemoryTable table;
  table.AddField("group_id", FieldType::kInteger);
  table.AddField("group_name", FieldType::kText, 20);
  table.AddField("amount", FieldType::kFloat);
  table.AddField("created", FieldType::kDateTime);
  const size_t row = table.AppendRow();
  table.SetInt(row, 0, 7);
  table.SetText(row, 1, Ko("송무팀"));
  table.SetDouble(row, 2, 1234.5);
  table.SetDateTime(row, 3, ParseDateTimeText("2024-03-01 09:30:15"));
  return WriteMemoryTableStream(table);
}

// Each test gets its own temporary folder, which serves both for the files it prepares and for
// running qmxc. Tests that need a server start it first, since its port number goes into the
// arguments.
class Qmxc : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (folder_.Path() / name).string(); }

  ToolRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return test::RunProgram(folder_.Path(), std::string(QMX_STAGE_BIN) + "/qmxc", args, input);
  }

  // Runs qmxc against `server` with `args` after the port.
  ToolRun RunAgainst(const FakeDbServer& server, std::vector<std::string> args,
                     const std::string& input = "") const {
    // The port goes in front, so a test's own words keep their order and an option at their end
    // stays last.
    args.insert(args.begin(), {"--port", std::to_string(server.Port())});
    return Run(args, input);
  }

  test::TempFolder folder_;
};

TEST_F(Qmxc, SendsTheFieldsInCodePage949InTheOrderGiven) {
  const std::string upload(5000, 'u');
  // The length is what counts here: it must come out as "5000" in the FileSize of the request, and
  // the same bytes must follow.
  test::WriteTextFile(PathOf("upload.bin"), upload);
  FakeDbServer server(ReplyLine("addDoc", Ko("결과=저장됨\r\nDocKey={A1}")));
  const ToolRun run =
      RunAgainst(server, {"DBUse", "addDoc", "제목=준비서면 #1?", "Formula=a=b=c",
                          "Empty=", "UserId=kim", "--upload", PathOf("upload.bin")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The CR LF between the reply's fields becomes a plain line feed with two spaces of indent in
  // the printed form.
  EXPECT_EQ(run.out, "status: addDoc\nfields:\n  결과=저장됨\n  DocKey={A1}\nresult file: none\n");

  const test::ReceivedRequest& received = server.Received();
  // An assertion rather than an expectation, because the checks below would mean nothing for a
  // request that was cut off.
  ASSERT_TRUE(received.complete);
  EXPECT_EQ(received.line.Get("Cmd"), "DBUse");
  EXPECT_EQ(received.line.Get("Proc"), "addDoc");
  EXPECT_EQ(received.line.Get("FileSize"), "5000");
  // "Empty=" was given but is not sent. In "Formula=a=b=c" the first "=" ends the name and the
  // others belong to the value.
  EXPECT_EQ(FieldList::FromText(received.line.Get("FieldValue")).Lines(),
            (std::vector<std::string>{Ko("제목=준비서면 #1?"), "Formula=a=b=c", "UserId=kim"}));
  EXPECT_EQ(received.upload, upload);
}

TEST_F(Qmxc, ReadsFurtherFieldsFromStandardInputWhenAsked) {
  FakeDbServer server(ReplyLine("makeDataBase", "LocalDb"));
  const ToolRun run =
      RunAgainst(server, {"--fields-stdin", "DBCreate", "LocalCreate", "$mySQL$=root"},
                 "Password=s3cret #?\r\n\n사용자=관리자\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ASSERT_TRUE(server.Received().complete);
  // The field from the command line comes first, then the lines from standard input in their
  // order. The blank line adds no field, and the CR before the line feed is not part of the
  // password.
  EXPECT_EQ(FieldList::FromText(server.Received().line.Get("FieldValue")).Lines(),
            (std::vector<std::string>{"$mySQL$=root", "Password=s3cret #?", Ko("사용자=관리자")}));
}

TEST_F(Qmxc, ShowsEachNamedSectionAsATable) {
  const std::string users = UsersStream();
  const std::string groups = GroupsStream();
  // Numbers that are no section sizes stand before and between the sizes.
  const std::string reply_text = "UserCnt=2\r\nUsers=" + std::to_string(users.size()) +
                                 "\r\nVersion=1\r\nGroups=" + std::to_string(groups.size());
  // The tables follow each other in the order in which the reply text names their sizes, Users
  // before Groups.
  FakeDbServer server(ReplyWithResult("getAllUserMdb", reply_text, users + groups));
  const ToolRun run = RunAgainst(server, {"DBUse", "getAllUserMdb"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Column widths count screen columns, not bytes or characters: 김민준 takes six, so three spaces
  // fill it up to the nine of "user_name". A line break in the memo opens a second line in which
  // the other cells are blank. The sizes are placeholders, filled in below from the real streams.
  std::string expected =
      "status: getAllUserMdb\n"
      "fields:\n"
      "  UserCnt=2\n"
      "  Users=<users>\n"
      "  Version=1\n"
      "  Groups=<groups>\n"
      "result file: <total> bytes in 2 tables\n"
      "\n"
      "table Users: 2 rows, <users> bytes\n"
      "user_id | user_name | birth      | active | photo     | memo\n"
      "--------+-----------+------------+--------+-----------+--------\n"
      "kim     | 김민준    | 1980-01-02 | True   | (3 bytes) | 첫 줄\n"
      "        |           |            |        |           | 둘째 줄\n"
      "--------+-----------+------------+--------+-----------+--------\n"
      "lee     | NULL      | NULL       | False  | NULL      | NULL\n"
      "\n"
      "table Groups: 1 row, <groups> bytes\n"
      "group_id | group_name | amount | created\n"
      "---------+------------+--------+--------------------\n"
      "7        | 송무팀     | 1234.5 | 2024-03-01 09:30:15\n";
  expected = ReplaceAll(expected, "<users>", std::to_string(users.size()));
  expected = ReplaceAll(expected, "<groups>", std::to_string(groups.size()));
  expected = ReplaceAll(expected, "<total>", std::to_string(users.size() + groups.size()));
  EXPECT_EQ(run.out, expected);
}

TEST_F(Qmxc, ShowsOrSavesEveryKindOfResultFile) {
  const std::string groups = GroupsStream();
  // Begins like a document and holds control bytes, so that it cannot be read as a table and a
  // text conversion would show up when the saved file is compared.
  const std::string stored = "%PDF-1.4\r\n\x01\x02 not a table";
  struct Case {
    std::string name;
    std::string reply_text;
    std::string result;
    bool save;
    std::string shown;  // what follows the status and fields
  };
  // "Groups=10" does not match the length of the stream, so it is taken as an ordinary field and
  // the whole result is shown as one table, numbered instead of named. A result that is no table
  // is not printed; its size and a hint at --out stand in its place.
  const Case cases[] = {
      {"one table, its size not named", "", groups, false,
       "result file: " + std::to_string(groups.size()) + " bytes in 1 table\n\ntable 1: 1 row"},
      {"a size that cuts no table", "Groups=10", groups, false, "in 1 table\n\ntable 1: 1 row"},
      {"a stored file", "svFileName=a.pdf", stored, false,
       "result file: " + std::to_string(stored.size()) +
           " bytes, not tables (a stored file); save it with --out FILE\n"},
      {"a stored file, saved", "svFileName=a.pdf", stored, true,
       "result file: " + std::to_string(stored.size()) + " bytes, saved to "},
      {"tables, saved", "", groups, true,
       "result file: " + std::to_string(groups.size()) + " bytes, saved to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out_path = PathOf("result.bin");
    // The cases share one path. Without this, the file saved by an earlier case would still be
    // there when a case that must not save is checked.
    std::filesystem::remove(out_path);
    FakeDbServer server(ReplyWithResult("getDocFile", c.reply_text, c.result));
    std::vector<std::string> args = {"DBUse", "getDocFile"};
    if (c.save) args.insert(args.end(), {"--out", out_path});
    const ToolRun run = RunAgainst(server, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    // "group_name" is a column heading, so it serves as the sign that a table was printed. It must
    // appear for table results that are not saved, and in no other case.
    EXPECT_EQ(run.out.find("group_name") != std::string::npos, !c.save && c.result == groups);
    EXPECT_EQ(std::filesystem::exists(out_path), c.save);
    if (c.save) {
      EXPECT_EQ(test::ReadTextFile(out_path), c.result);
    }
  }
}

TEST_F(Qmxc, ShowsTheReplyTextAsItCan) {
  struct Case {
    std::string name;
    std::string reply_text;
    std::string shown;
  };
  // Values are made printable: a control byte and a byte that does not decode both come out as a
  // backslash, "x" and two hex digits. A text whose lines are not name=value is shown under
  // "text:" without indent.
  const Case cases[] = {
      {"no text", "", "fields: none\n"},
      {"a packed value", Ko("메모=첫째\x04둘째"), "fields:\n  메모=첫째\\x04둘째\n"},
      {"a plain list", Ko("{K1}\r\n사건 2"), "text:\n{K1}\n사건 2\n"},
      {"bytes that are no code page 949", "Name=a\xFF", "fields:\n  Name=a\\xFF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDbServer server(ReplyLine("getList", c.reply_text));
    const ToolRun run = RunAgainst(server, {"DBUse", "getList"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "status: getList\n" + c.shown + "result file: none\n");
  }
}

TEST_F(Qmxc, ExchangeFailuresHaveTheirOwnExitCodes) {
  struct Case {
    std::string name;
    std::string answer;
    After after;
    // Kept apart from the value because both are added as separate words, and neither when this is
    // empty.
    std::string option;  // with its value, or none when empty
    std::string value;
    int exit_code;
    std::string error;  // part of what qmxc says on stderr
  };
  // Exit code 1 stands for a reply that did not arrive whole or was no reply line, and 4 for a
  // file that could not be written. The timeout of 0.3 seconds is reported as 300 ms. The
  // cut-short case announces 100 bytes, sends 10 and closes, and the message must give both
  // numbers.
  const Case cases[] = {
      {"no reply in time", "", After::kWaitForClient, "--timeout", "0.3", 1,
       "no whole reply within 300 ms"},
      {"closed without a reply", "", After::kClose, "", "", 1, "closed without a reply"},
      {"result file cut short", ReplyLine("getDocFile", "", "100") + std::string(10, 'd'),
       After::kClose, "", "", 1, "after 10 of the 100 bytes"},
      {"no reply line", "HTTP/1.1 400 Bad Request\r\n", After::kClose, "", "", 1,
       "not a reply line"},
      {"--out not writable", ReplyWithResult("getDocFile", "", "doc"), After::kClose, "--out",
       PathOf("no-such-folder/doc.bin"), 4, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDbServer server(c.answer, c.after);
    std::vector<std::string> args = {"DBUse", "getDocFile"};
    // An empty option must add no words at all; two empty strings would reach qmxc as arguments of
    // their own.
    if (!c.option.empty()) args.insert(args.end(), {c.option, c.value});
    const ToolRun run = RunAgainst(server, args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }

  // Needs a port without a listener, so it stands outside the loop, where each case has a running
  // server. Failing to connect has its own code, 3, apart from the 1 for a failed exchange.
  const ToolRun refused = Run({"--port", std::to_string(ClosedPort()), "DBUse", "getList"});
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_NE(refused.err.find("cannot connect to 127.0.0.1:"), std::string::npos) << refused.err;
}

TEST_F(Qmxc, BadArgumentsAreRefusedBeforeAnythingIsSent) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string error;
  };
  // Code 2 is for arguments that are wrong in themselves, 4 for a file that cannot be read. Port
  // 70000 is above the highest port number, 65535. With --upload and --upload-table together the
  // code is 2 although the test creates neither file, so the clash is reported rather than an
  // unreadable file.
  const Case cases[] = {
      {{}, 2, "CMD and PROC are needed"},
      {{"DBUse"}, 2, "CMD and PROC are needed"},
      {{"DBUse", "addNote", "Memo=one\ntwo"}, 2, "field Memo: a value with a line break"},
      {{"DBUse", "addNote", "Memo=one\rtwo"}, 2, "a value with a line break"},
      {{"DBUse", "addNote", "novalue"}, 2, "\"novalue\" is not name=value"},
      {{"DBUse", "addNote", "=v"}, 2, "is not name=value"},
      {{"DBUse", "addNote", "이름=\xFF"}, 2, "field 이름 is not UTF-8"},
      {{"DB#Use", "addNote"}, 2, "CMD must not hold"},
      {{"--port", "70000", "DBUse", "addNote"}, 2, "--port wants a number"},
      {{"--port", "", "DBUse", "addNote"}, 2, "--port wants a number"},
      {{"--timeout", "0", "DBUse", "addNote"}, 2, "--timeout wants seconds"},
      {{"--timeout", "nan", "DBUse", "addNote"}, 2, "--timeout wants seconds"},
      {{"--bogus", "1", "DBUse", "addNote"}, 2, "unknown option --bogus"},
      {{"DBUse", "addNote", "--out"}, 2, "--out wants a value"},
      {{"DBUse", "addNote", "--upload", "/no/such/file"}, 4, "cannot read /no/such/file"},
      {{"DBUse", "AddBooks", "--upload-table", "/no/such/file"}, 4, "cannot read /no/such/file"},
      {{"DBUse", "AddBooks", "--upload", "a", "--upload-table", "b"}, 2, "cannot both give"},
  };
  // Anything that did get sent would meet a closed port and exit with 3.
  const std::string port = std::to_string(ClosedPort());
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--port", port};
    // The case's words come after the closed port. A case with a --port of its own thus gives the
    // option twice, and its bad value must still be refused.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Run(args);
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(Qmxc, SendsAHandWrittenTableAsTheUpload) {
  // Cells are parted by tabs, and the first line names the columns. The doubled backslash puts a
  // backslash and an "n" into the file, not a line break, so the row stays on one line.
  test::WriteTextFile(PathOf("links.tsv"),
                      "rst_key\trst_kind\trst_data\nj1\t재판기일\tjudg_date=2008-05-07\\njudg_time=14:00\n");
  FakeDbServer server(ReplyLine("AddBooks", "books_key=b1"));
  const ToolRun run =
      RunAgainst(server, {"DBUse", "AddBooks", "--upload-table", PathOf("links.tsv")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ASSERT_TRUE(server.Received().complete);
  // The uploaded bytes are read back as a table stream, which shows that qmxc converted the text
  // file instead of sending it as it was.
  const MemoryTable upload = ReadMemoryTableStream(server.Received().upload);
  ASSERT_EQ(upload.RowCount(), 1u);
  EXPECT_EQ(upload.GetText(0, 1), Ko("재판기일"));
  // The written "\n" inside the cell has become a real line break, in its CR LF form.
  EXPECT_EQ(upload.GetText(0, 2), "judg_date=2008-05-07\r\njudg_time=14:00");

  // A table that cannot be sent names its file and line, and nothing is sent.
  test::WriteTextFile(PathOf("bad.tsv"), "rst_key\trst_kind\nj1\n");
  const std::string port = std::to_string(ClosedPort());
  const ToolRun bad = Run({"--port", port, "DBUse", "AddBooks", "--upload-table", PathOf("bad.tsv")});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("bad.tsv: line 2: 1 cells"), std::string::npos) << bad.err;
}

TEST_F(Qmxc, TakesThePortFromTheSettings) {
  FakeDbServer server(ReplyLine("getList", "n=1"));
  test::ScopedSettingsFile settings;
  settings.Write("[Common]\nDsPort=" + std::to_string(server.Port()) + "\n");
  const ToolRun run = Run({"DBUse", "getList"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(server.Received().line.Get("Proc"), "getList");
}

TEST_F(Qmxc, HelpNamesTheExitCodes) {
  const ToolRun run = Run({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  // The number is searched for together with its meaning, so a code that changes places with
  // another is noticed.
  for (const char* line : {"usage: qmxc", "  1  no whole reply", "  2  bad arguments",
                           "  3  no connection", "  4  a file could not be read"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace qmx
