// The database link: each request's outcome is handled on the main thread,
// the reply by name at its requester, failures as rq_ErrorDb or as the two
// notices, after which the requester hears that no reply came; the request
// line goes out cut as DsQMX reads it.
#include "msgserver/dblink/dsqmx_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/line_io.h"
#include "common/notice.h"
#include "common/wire_codec.h"
#include "fake_db_server.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

using test::FakeDbServer;
using namespace std::chrono_literals;

// Records every handler call with the thread it ran on.
class RecordingRequester : public TpaReq {
 public:
  // The thread id is kept so that tests can show that handling took place on the main thread
  // rather than on the request's.
  struct Call {
    std::string handler;
    FieldList data;
    std::thread::id thread;
  };

  // The list is shared with the fixture, so the calls can still be read after the requester itself
  // is gone, as the last test needs.
  explicit RecordingRequester(std::shared_ptr<std::vector<Call>> calls)
      : calls_(std::move(calls)) {}

  void rq_getTimeMessage(const FieldList& data) { Record("rq_getTimeMessage", data); }
  void rq_ErrorDb(const FieldList& data) override { Record("rq_ErrorDb", data); }
  void rq_Error(const FieldList& data) override { Record("rq_Error", data); }
  void NoReply() override { Record("NoReply", {}); }

 protected:
  // Only this class's own operation is in the table. The names ErrorDb and error are resolved by
  // TpaReq, which reaches the overrides above.
  bool HandleOwnReply(std::string_view operation, const FieldList& data) override {
    static constexpr Handler<RecordingRequester> kTable[] = {
        {"getTimeMessage", &RecordingRequester::rq_getTimeMessage}};
    return Dispatch<RecordingRequester>(*this, kTable, operation, data);
  }

 private:
  void Record(std::string handler, const FieldList& data) {
    calls_->push_back({std::move(handler), data, std::this_thread::get_id()});
  }

  std::shared_ptr<std::vector<Call>> calls_;
};

using Notices = std::vector<std::pair<std::string, std::string>>;

// A main thread run by the test, and what one request came to on it.
class LinkTest : public ::testing::Test {
 protected:
  // runner_ is the last member, so what the handlers use is already built when the thread starts.
  LinkTest() : runner_([this] { main_thread_->Run(); }) {}
  ~LinkTest() override {
    // Quit lets Run return so that join can finish; both happen before the members are destroyed,
    // so no handler can run on a fixture that is half gone.
    main_thread_->Quit();
    runner_.join();
  }

  // Sends one request to `port` and waits until its outcome has been handled.
  void Send(int port, const FieldList& fields = {}, std::string_view proc = "getTimeMessage") {
    TdmMoudle link(main_thread_, port);
    link.SetHost("127.0.0.1");
    link.SendToDsQMX(requester_, "DBUse", proc, fields);
    // Stop comes before the wait below: once the request's thread has ended, its outcome is
    // already in the main thread's queue, and an empty function queued after it returns only when
    // it has been handled. A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_TRUE(link.Stop(30s));
    // The handling was posted before the request's thread ended.
    ASSERT_TRUE(main_thread_->PostAndWait([] {}));
  }

  // Valid until the destructor joins the thread; after that the id would be that of no thread.
  std::thread::id MainThreadId() const { return runner_.get_id(); }

  std::shared_ptr<MainThread> main_thread_ = std::make_shared<MainThread>();
  // Filled on the main thread; read once its handling has been waited for.
  std::shared_ptr<std::vector<RecordingRequester::Call>> calls_ =
      std::make_shared<std::vector<RecordingRequester::Call>>();
  std::shared_ptr<RecordingRequester> requester_ = std::make_shared<RecordingRequester>(calls_);
  std::shared_ptr<RecordingNotice> notices_ = std::make_shared<RecordingNotice>();
  ScopedNotice scoped_notice_{notices_};

 private:
  std::thread runner_;
};

// A reply has the layout of a request: the operation name takes the place of Proc, and the fields
// travel as one encoded text.
std::string ReplyLine(std::string_view cmd, std::string_view status, const FieldList& data) {
  return EncodeRequestLine(cmd, status, "", data.Text()) + "\r\n";
}

FieldList OneField(std::string_view name, std::string_view value) {
  FieldList fields;
  fields.Set(name, value);
  return fields;
}

// Goes with NoReply when something came back that cannot be used as a reply.
const Notices kNoAnswer = {{"Error", Ko(kTextNoDbAnswer)}};

TEST_F(LinkTest, AReplyReachesTheHandlerOfItsNameOnTheMainThread) {
  const FieldList reply = OneField("scTime", "2009-03-03 14:35:00");
  // The name is sent in capitals although the table has "getTimeMessage": it must be matched
  // without regard to case.
  FakeDbServer server(ReplyLine("End", "GETTIMEMESSAGE", reply));
  Send(server.Port(), OneField("scTime", "2009-03-03 14:35:00"));

  const test::ReceivedRequest& received = server.Received();
  EXPECT_EQ(received.line.Get("Cmd"), "DBUse");
  EXPECT_EQ(received.line.Get("Proc"), "getTimeMessage");
  // FieldValue holds a whole field list as text, so it has to be parsed a second time to reach
  // scTime.
  EXPECT_EQ(FieldList::FromText(received.line.Get("FieldValue")).Get("scTime"),
            "2009-03-03 14:35:00");
  ASSERT_EQ(calls_->size(), 1u);
  EXPECT_EQ((*calls_)[0].handler, "rq_getTimeMessage");
  EXPECT_EQ((*calls_)[0].data.Get("scTime"), "2009-03-03 14:35:00");
  EXPECT_EQ((*calls_)[0].thread, MainThreadId());
  EXPECT_TRUE(notices_->Shown().empty());
}

struct ReplyCase {
  const char* name;
  std::string answer;  // what the stand-in answers, then it closes
  std::vector<std::string> handlers;
  Notices notices;
};

TEST_F(LinkTest, EachOutcomeEndsAtItsHandlerOrNotice) {
  // A connection closed before a full line is treated like an ErrorDb reply and shows no notice of
  // its own. A complete line that is not a usable reply gives NoReply and the notice. A
  // well-formed reply with an unknown name ends quietly, with neither.
  const std::vector<ReplyCase> cases = {
      {"ErrorDb reply", ReplyLine("End", "ErrorDb", {}), {"rq_ErrorDb"}, {}},
      {"Error reply", ReplyLine("End", "error", {}), {"rq_Error"}, {}},
      {"a name without a handler", ReplyLine("End", "getAllUserStrings", {}), {}, {}},
      {"closed before a reply", "", {"rq_ErrorDb"}, {}},
      {"closed mid-line", "?&Cmd=#End#", {"rq_ErrorDb"}, {}},
      {"Cmd other than End", ReplyLine("DBUse", "getTimeMessage", {}), {"NoReply"}, kNoAnswer},
      {"not a reply line", "hello\r\n", {"NoReply"}, kNoAnswer},
      {"no operation name", ReplyLine("End", "", {}), {"NoReply"}, kNoAnswer},
  };
  for (const ReplyCase& reply_case : cases) {
    SCOPED_TRACE(reply_case.name);
    calls_->clear();
    // The notices are not cleared between cases, so only those added after this count belong to
    // the current one.
    const size_t shown_before = notices_->Shown().size();
    FakeDbServer server(reply_case.answer);
    Send(server.Port());

    std::vector<std::string> handlers;
    for (const RecordingRequester::Call& call : *calls_) handlers.push_back(call.handler);
    EXPECT_EQ(handlers, reply_case.handlers);
    // One copy is taken so that both iterators below belong to the same vector.
    const Notices shown = notices_->Shown();
    EXPECT_EQ(Notices(shown.begin() + static_cast<std::ptrdiff_t>(shown_before), shown.end()),
              reply_case.notices);
  }
}

// A port on which nobody listens.
int ClosedPort() {
  // Port 0 lets the system pick a free one. The acceptor closes on return, so a connection to that
  // port is then refused.
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

TEST_F(LinkTest, WithoutAServerTheConnectNoticeShowsOnceAndTheRequesterHearsOfIt) {
  Send(ClosedPort());
  ASSERT_EQ(calls_->size(), 1u);
  // A failed connection gives NoReply and a notice, unlike one closed after connecting, which ends
  // in rq_ErrorDb.
  EXPECT_EQ((*calls_)[0].handler, "NoReply");
  EXPECT_EQ((*calls_)[0].thread, MainThreadId());
  EXPECT_EQ(notices_->Shown(), (Notices{{"Tarvo", Ko(kTextDsQmxUnreachable)}}));
}

TEST_F(LinkTest, AReplyCutIntoThreePiecesIsHandledOnce) {
  // The value alone fills two pieces, and the text around it pushes the line into a third.
  const std::string users(2 * kLongLinePieceLength, 'u');
  MemoryStream cut("");
  WriteLongLine(cut, EncodeRequestLine("End", "getTimeMessage", "", OneField("U", users).Text()));
  // Two marks stand for three pieces. This guards the setup: if the piece length changed its
  // meaning, the test would otherwise pass on an uncut line.
  ASSERT_EQ(std::count(cut.Output().begin(), cut.Output().end(), kContinuationMark), 2);
  FakeDbServer server(cut.Output());
  Send(server.Port());

  ASSERT_EQ(calls_->size(), 1u);
  EXPECT_EQ((*calls_)[0].data.Get("U"), users);
  EXPECT_TRUE(notices_->Shown().empty());
}

// A stand-in that keeps the physical lines of one request as they came.
class RawDbServer {
 public:
  // The acceptor already listens before the thread starts, so Port can be asked at once and a
  // client may connect before accept is reached. thread_ is declared last because Serve uses the
  // other members.
  RawDbServer()
      : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), thread_([this] { Serve(); }) {}
  ~RawDbServer() {
    // Joins only if Received has not done so. The thread waits in accept, so a test that creates
    // this server must also connect to it.
    if (thread_.joinable()) thread_.join();
  }

  int Port() const { return acceptor_.local_endpoint().port(); }

  // Waits for the request; its bytes up to the last line end.
  const std::string& Received() {
    // After the join the thread no longer writes to received_, so it can be read without a lock.
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Serve() {
    asio::ip::tcp::socket socket(io_);
    asio::error_code error;
    acceptor_.accept(socket, error);
    char buffer[4096];
    // The last physical line of a request ends with "?".
    while (!error && !received_.ends_with("?\r\n")) {
      // A read may return any part of the request, so the end is looked for in the collected text,
      // not in the latest buffer. A closed connection sets error and ends the loop.
      const size_t count = socket.read_some(asio::buffer(buffer), error);
      received_.append(buffer, count);
    }
    // Without an answer the link would report a failure instead of the one handled reply the test
    // expects.
    asio::write(socket, asio::buffer(ReplyLine("End", "getTimeMessage", {})), error);
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::string received_;
  std::thread thread_;
};

// Physical lines without their line ends.
std::vector<std::string> PhysicalLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  // For "ab\r\nc\r\n" the first end is 2, which gives "ab" and moves start to 4; the next end is
  // 5, which gives "c". Text after the last line end is left out.
  for (size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST_F(LinkTest, ARequestLineIsCutOnlyFrom6712Characters) {
  const auto fields_of_line_length = [](size_t length) {
    // Measures the line with an empty value, so the filler can bring it to the exact length: each
    // 'x' adds one character. The length asked for must not be below this frame, as the
    // subtraction is unsigned.
    const size_t frame = EncodeRequestLine("DBUse", "getTimeMessage", "", "U=\r\n").size();
    return OneField("U", std::string(length - frame, 'x'));
  };
  struct EdgeCase {
    size_t length;
    std::vector<size_t> piece_lengths;  // physical lines, line ends left out
  };
  // At 6712 the first piece holds 6711 characters plus the continuation mark, which leaves one
  // character for the second: 6712 + 1 is the line length plus the mark. That last character is
  // the "?" by which the server sees the end.
  for (const EdgeCase& edge : {EdgeCase{6711, {6711}}, EdgeCase{6712, {6712, 1}}}) {
    SCOPED_TRACE(edge.length);
    calls_->clear();
    RawDbServer server;
    Send(server.Port(), fields_of_line_length(edge.length));

    const std::vector<std::string> lines = PhysicalLines(server.Received());
    std::vector<size_t> lengths;
    for (const std::string& line : lines) lengths.push_back(line.size());
    EXPECT_EQ(lengths, edge.piece_lengths);
    // The guard keeps the uncut case, and a wrong count that has already been reported, away from
    // the check of the mark.
    if (lines.size() == 2) {
      EXPECT_EQ(lines[0].back(), kContinuationMark);
    }
    EXPECT_EQ(calls_->size(), 1u);
  }
}

TEST_F(LinkTest, TheRequesterLivesUntilItsReplyIsHandledAndNoLonger) {
  FakeDbServer server(ReplyLine("End", "getTimeMessage", {}));
  // Watches the requester without keeping it alive, which a second shared pointer would do.
  const std::weak_ptr<RecordingRequester> watch = requester_;
  TdmMoudle link(main_thread_, server.Port());
  link.SetHost("127.0.0.1");
  // Moving gives up the fixture's own reference, so from here on only the link and its pending
  // work can keep the requester alive.
  link.SendToDsQMX(std::move(requester_), "DBUse", "getTimeMessage", {});
  ASSERT_TRUE(link.Stop(30s));
  bool released = false;
  // Checked in a function queued behind the handling, so the reference held for the reply must be
  // gone by then. The one recorded call shows that it lasted long enough.
  ASSERT_TRUE(main_thread_->PostAndWait([&] { released = watch.expired(); }));
  EXPECT_EQ(calls_->size(), 1u);
  EXPECT_TRUE(released);
}

}  // namespace
}  // namespace qmx::sv
