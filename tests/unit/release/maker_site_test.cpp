/*
 * Checks how MakerSite turns HTTP exchanges into results: a yes or no for reachability, and a body
 * or nullopt for Get and PostForm. Most tests talk to a RunningSite whose answers Configure sets.
 * Where the connection itself must misbehave, a bare acceptor on the loopback address stands in
 * for the site. The short limits in kQuick apply to each call.
 */
#include "release/maker_site.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <string>
#include <thread>

#include "common/codepage.h"
#include "running_site.h"
#include "test_support.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;

// Short limits, so that a call that would hang fails quickly instead.
constexpr MakerSiteLimits kQuick{
    .connect_timeout = 500ms, .call_timeout = 1000ms, .max_answer_bytes = 1024};

TEST(MakerSite, HomePageAnswersDecideReachability) {
  test::RunningSite site;
  const MakerSite maker(site.Address(), kQuick);
  EXPECT_TRUE(maker.Reachable());
  // The same MakerSite must notice the new status, so an earlier good answer may not be
  // remembered.
  site.Configure("home_status=503\n");
  EXPECT_FALSE(maker.Reachable());
}

TEST(MakerSite, GetGivesTheWholeBody) {
  test::RunningSite site;
  site.Configure("ipget=203.0.113.7\n");
  EXPECT_EQ(MakerSite(site.Address(), kQuick).Get(kPathOutsideAddress), "203.0.113.7");
}

TEST(MakerSite, ErrorStatusFailsTheCall) {
  test::RunningSite site;
  // A page that is missing gives nullopt, not the text of the error page.
  EXPECT_EQ(MakerSite(site.Address(), kQuick).Get("/Execute/missing.exe"), std::nullopt);
}

TEST(MakerSite, NothingListeningFailsEveryCall) {
  const MakerSite maker(test::UnusedLocalAddress(), kQuick);
  EXPECT_FALSE(maker.Reachable());
  EXPECT_EQ(maker.Get(kPathOutsideAddress), std::nullopt);
  EXPECT_EQ(maker.PostForm(kPathPublishAddress, {{"pk", "1"}}), std::nullopt);
}

TEST(MakerSite, SiteThatNeverAnswersFailsByTheCallLimit) {
  // The kernel completes the connection for a listening socket, but nobody
  // ever reads the request or answers it.
  asio::io_context io;
  // Port 0 lets the system pick a free port, which the address below then reads back.
  asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
  const MakerSite maker("http://127.0.0.1:" + std::to_string(silent.local_endpoint().port()),
                        kQuick);
  // Connecting succeeds, so connect_timeout cannot help here; the 1000 ms of call_timeout must end
  // each call.
  EXPECT_FALSE(maker.Reachable());
  EXPECT_EQ(maker.Get(kPathOutsideAddress), std::nullopt);
}

TEST(MakerSite, AnswerPastTheBoundFails) {
  test::RunningSite site;
  // The bound of 1024 bytes is inclusive: exactly 1024 pass, and one more fails the whole call
  // instead of giving a shortened body.
  test::WriteTextFile(site.ExecuteFolder() / "exact.bin", std::string(1024, 'x'));
  test::WriteTextFile(site.ExecuteFolder() / "large.bin", std::string(1025, 'x'));
  const MakerSite maker(site.Address(), kQuick);
  EXPECT_EQ(maker.Get("/Execute/exact.bin"), std::string(1024, 'x'));
  EXPECT_EQ(maker.Get("/Execute/large.bin"), std::nullopt);
}

TEST(MakerSite, UnannouncedAnswerPastTheBoundFails) {
  // Answers without a length, ending the body by closing, as a streamed
  // answer comes: only the bytes themselves can trip the bound.
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  // Serves exactly two connections, the 1024 bytes first, so the two calls below must come in this
  // order and open one connection each; otherwise the join would wait on.
  std::thread server([&acceptor] {
    for (const size_t size : {size_t{1024}, size_t{4096}}) {
      asio::error_code error;
      asio::ip::tcp::socket socket = acceptor.accept(error);
      asio::streambuf request;
      // The request is read before answering, because closing a socket with unread data can reset
      // the connection and lose the answer.
      asio::read_until(socket, request, "\r\n\r\n", error);
      // The socket closes at the end of the round, which ends the body. The error is collected,
      // since the client may hang up as soon as the larger answer passes the bound.
      asio::write(socket, asio::buffer("HTTP/1.0 200 OK\r\n\r\n" + std::string(size, 'x')), error);
    }
  });
  const MakerSite maker("http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()),
                        kQuick);
  EXPECT_EQ(maker.Get("/Execute/exact.bin"), std::string(1024, 'x'));
  EXPECT_EQ(maker.Get("/Execute/large.bin"), std::nullopt);
  // The thread uses the acceptor by reference and must finish before either goes out of scope;
  // destroying a joinable thread would end the program.
  server.join();
}

TEST(MakerSite, EmptyAddressFailsEveryCall) {
  const MakerSite maker("", kQuick);
  // Without an address the calls fail by their return values, just as with a dead site, and do not
  // throw.
  EXPECT_FALSE(maker.Reachable());
  EXPECT_EQ(maker.Get(kPathOutsideAddress), std::nullopt);
  EXPECT_EQ(maker.PostForm(kPathPublishAddress, {{"pk", "1"}}), std::nullopt);
}

TEST(MakerSite, FormPostSendsCodePageBytesUrlEncoded) {
  test::RunningSite site;
  // The fallback text makes a failed call show up as "failed" in the comparison below.
  const std::string answer = MakerSite(site.Address(), kQuick)
                                 .PostForm(kPathPublishAddress, {{"pk", "C1001"},
                                                                 {"pc_name", Ko("가") + "&=x"},
                                                                 {"real_ip", "203.0.113.7"},
                                                                 {"self_ip", "10.0.0.5"}})
                                 .value_or("failed");
  EXPECT_EQ(answer, "rtn=0\r\n");
  // Code page 949 "가" is B0 A1; "&" and "=" travel inside the value.
  EXPECT_EQ(site.Record(), "pk=C1001&pc_name=%B0%A1%26%3Dx&real_ip=203.0.113.7&self_ip=10.0.0.5\n");
}

}  // namespace
}  // namespace qmx
