/*
 * Exercises the database client over loopback sockets, with a scripted server at the other end. A
 * test first builds the raw answer bytes with the reply helpers and gives them to FakeDbServer,
 * because the client needs the port of a server that already exists. The exchange then sends a
 * request, reads the answer and returns a DbReply, whose outcome, fields and reason text are
 * compared with the case. The server also keeps the request it received, so the sending side can
 * be checked as well.
 */
#include "common/db_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/line_io.h"
#include "common/wire_codec.h"
#include "fake_db_server.h"

namespace qmx {
namespace {

using test::FakeDbServer;
using namespace std::chrono_literals;

constexpr std::string_view kHost = "127.0.0.1";

// A reply line as one physical line.
std::string ReplyLine(std::string_view status, std::string_view text,
                      std::string_view file_size = "") {
  // The encoder takes the file size before the text, the reverse of this helper's parameters. An
  // empty size leaves that field out of the line, so the reply announces no result file.
  return EncodeRequestLine("End", status, file_size, text) + "\r\n";
}

// A reply line cut into pieces with the continuation mark.
std::string CutReplyLine(std::string_view status, std::string_view text) {
  MemoryStream out("");
  WriteLongLine(out, EncodeRequestLine("End", status, "", text));
  return out.Output();
}

DbReply ExchangeWith(const FakeDbServer& server, const DbRequest& request,
                     DbClientLimits limits = {}) {
  // A new client for each call, so no case inherits a connection from the one before; reuse of one
  // client has its own test at the end.
  DbClient client(std::string(kHost), server.Port(), limits);
  return client.Exchange(request);
}

const DbRequest kSimpleRequest{"DBUse", "getMyNote", "UserId=kim\r\n", ""};

TEST(DbClient, ReadsEveryFormOfReplyLine) {
  const std::string korean = Ko("이름=김민준\r\n메모=# 와 ? 도 그대로\r\nUserCnt=2");
  const std::string long_text = korean + "\r\nPad=" + std::string(15000, 'x');
  const std::string huge_text = korean + "\r\nPad=" + std::string(100 * 1024, 'y');
  struct Case {
    std::string name;
    std::string answer;
    std::string text;
  };
  const Case cases[] = {
      {"one physical line", ReplyLine("getMyNote", korean), korean},
      {"three cut pieces", CutReplyLine("getMyNote", long_text), long_text},
      {"one 100 KB physical line", ReplyLine("getMyNote", huge_text), huge_text},
  };
  // Guards the case itself: a text of a little over 15000 bytes makes three pieces of at most 6711
  // bytes, and each piece but the last ends in the mark, hence two. With a larger piece length the
  // case could go on passing without testing three pieces.
  ASSERT_EQ(std::count(cases[1].answer.begin(), cases[1].answer.end(), kContinuationMark), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDbServer server(c.answer);
    const DbReply reply = ExchangeWith(server, kSimpleRequest);
    EXPECT_EQ(reply.outcome, DbOutcome::kReply) << reply.error;
    EXPECT_EQ(reply.status, "getMyNote");
    EXPECT_EQ(reply.text, c.text);
    EXPECT_EQ(reply.result_size, 0u);
    EXPECT_EQ(reply.result_file, "");
    EXPECT_EQ(reply.error, "");
  }
}

TEST(DbClient, SendsTheRequestAsTheServerReadsIt) {
  FieldList fields;
  fields.Set("UserId", "kim");
  fields.Set(Ko("제목"), Ko("준비서면 #1 (초안?)"));
  // Far past one physical line of the server's reader: arrives only if cut.
  fields.Set("Memo", std::string(20000, 'm'));
  std::string upload(100000, '\0');
  // Cut down to a char, i * 7 runs through all 256 byte values, since 7 and 256 share no factor.
  // The upload therefore holds NUL, CR, LF and "?", and would arrive damaged if either side
  // treated it as text.
  for (size_t i = 0; i < upload.size(); ++i) upload[i] = static_cast<char>(i * 7);

  FakeDbServer server(ReplyLine("addDoc", ""));
  const DbReply reply = ExchangeWith(server, {"DBUse", "addDoc", fields.Text(), upload});
  EXPECT_EQ(reply.outcome, DbOutcome::kReply) << reply.error;

  const test::ReceivedRequest& received = server.Received();
  ASSERT_TRUE(received.complete);
  EXPECT_EQ(received.line.Get("Cmd"), "DBUse");
  EXPECT_EQ(received.line.Get("Proc"), "addDoc");
  EXPECT_EQ(received.line.Get("FileSize"), "100000");
  EXPECT_EQ(FieldList::FromText(received.line.Get("FieldValue")), fields);
  EXPECT_EQ(received.upload, upload);
}

TEST(DbClient, ReadsExactlyTheAnnouncedResultFile) {
  // The file begins with something that looks like a reply line, and more bytes follow it on the
  // connection. Only counting the announced 300019 bytes (19 + 300000) gives the right result.
  const std::string result = "Ver\r\n?&Cmd=#End#?\r\n" + std::string(300000, 'r');
  FakeDbServer server(ReplyLine("findSuits", "Suits=5", std::to_string(result.size())) + result +
                      "bytes after the result file");
  const DbReply reply = ExchangeWith(server, kSimpleRequest);
  EXPECT_EQ(reply.outcome, DbOutcome::kReply) << reply.error;
  EXPECT_EQ(reply.status, "findSuits");
  EXPECT_EQ(reply.text, "Suits=5");
  EXPECT_EQ(reply.result_size, result.size());
  EXPECT_EQ(reply.result_file, result);
}

TEST(DbClient, TellsWhyThereIsNoReply) {
  using After = FakeDbServer::AfterAnswer;
  struct Case {
    std::string name;
    std::string answer;
    After after;
    DbOutcome outcome;
    std::string error;  // part of the reason given
  };
  // What the server does after its bytes decides between two outcomes: closing gives kClosed,
  // while holding the connection open leaves the time limit to end the wait with kTimedOut.
  const Case cases[] = {
      {"closed without a reply", "", After::kClose, DbOutcome::kClosed, "without a reply"},
      {"closed inside a cut line", "?&Cmd=#End#\x07\r\n&Proc=#x", After::kClose, DbOutcome::kClosed,
       "without a reply"},
      {"closed inside the result file", ReplyLine("getDocFile", "", "100") + std::string(10, 'd'),
       After::kClose, DbOutcome::kClosed, "after 10 of the 100 bytes"},
      {"no reply in time", "", After::kWaitForClient, DbOutcome::kTimedOut, "within 300 ms"},
      {"half a reply in time", "?&Cmd=#End#", After::kWaitForClient, DbOutcome::kTimedOut,
       "no whole reply"},
      {"not a request line", "hello\r\n", After::kClose, DbOutcome::kNotAReply, "not a reply line"},
      {"Cmd other than End", EncodeRequestLine("DBUse", "getMyNote", "", "") + "\r\n",
       After::kClose, DbOutcome::kNotAReply, "not a reply line"},
      {"line past the bound", ReplyLine("x", std::string(2000, 'z')), After::kClose,
       DbOutcome::kNotAReply, "not a reply line"},
  };
  // The bound of 1000 lies between the short replies and the 2000-byte text of the last case, so
  // only that one is refused for its length.
  const DbClientLimits limits{.time_limit = 300ms, .max_line_length = 1000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDbServer server(c.answer, c.after);
    const auto start = std::chrono::steady_clock::now();
    const DbReply reply = ExchangeWith(server, kSimpleRequest, limits);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(reply.outcome, c.outcome);
    EXPECT_NE(reply.error.find(c.error), std::string::npos) << reply.error;
    // Status stays empty even where the reply line itself arrived whole, as in the case of 10 out
    // of 100 bytes: a broken transfer hands over no part of the reply.
    EXPECT_EQ(reply.status, "");
    EXPECT_EQ(reply.result_file, "");
  }
}

TEST(DbClient, RefusesAResultFileAboveTheCap) {
  FakeDbServer server(ReplyLine("getDocFile", "svFileName=a.hwp", "2000") + std::string(2000, 'd'));
  // The announced 2000 bytes are above the cap of 1000, so the file is not handed over. Unlike a
  // broken connection, this keeps the status, text and announced size for the caller.
  const DbReply reply = ExchangeWith(server, kSimpleRequest, {.max_result_size = 1000});
  EXPECT_EQ(reply.outcome, DbOutcome::kResultTooLarge);
  EXPECT_EQ(reply.status, "getDocFile");
  EXPECT_EQ(reply.text, "svFileName=a.hwp");
  EXPECT_EQ(reply.result_size, 2000u);
  EXPECT_EQ(reply.result_file, "");
  EXPECT_NE(reply.error.find("2000 bytes"), std::string::npos) << reply.error;
}

TEST(DbClient, AClosedPortIsAConnectFailure) {
  int port = 0;
  {
    asio::io_context io;
    // Port 0 lets the system pick a free port. The acceptor closes at the end of this block, which
    // leaves a port number that nothing listens on.
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address(std::string(kHost)), 0});
    port = acceptor.local_endpoint().port();
  }
  DbClient client(std::string(kHost), port, {.time_limit = 2s});
  const DbReply reply = client.Exchange(kSimpleRequest);
  EXPECT_EQ(reply.outcome, DbOutcome::kConnectFailed);
  EXPECT_NE(reply.error.find("cannot connect to 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << reply.error;
}

TEST(DbClient, ServesOneExchangeAfterAnother) {
  using After = FakeDbServer::AfterAnswer;
  struct Case {
    std::string name;
    std::string answer;
    After after;
    DbOutcome outcome;
  };
  const Case cases[] = {
      {"replies", ReplyLine("getMyNote", "n=1"), After::kClose, DbOutcome::kReply},
      {"time limits", "", After::kWaitForClient, DbOutcome::kTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDbServer server(c.answer, c.after, 3);
    DbClient client(std::string(kHost), server.Port(), {.time_limit = 200ms});
    // The same client is used three times. The second case shows that an exchange ended by its
    // time limit does not spoil the next one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client.Exchange(kSimpleRequest).outcome, c.outcome);
  }
}

}  // namespace
}  // namespace qmx
