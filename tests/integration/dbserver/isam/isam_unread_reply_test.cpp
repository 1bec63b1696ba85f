// A reference-store client that never reads its reply: the operation ran on
// the main thread, but the reply is written by the request's worker, so the
// message server's "Close" still ends the program at once.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "isam_test_program.h"
#include "platform/window_endpoint.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class IsamUnreadReplyTest : public IsamProgramTest {};

TEST_F(IsamUnreadReplyTest, CloseEndsTheProgramWhileItsReplyWaits) {
  const std::string large(16 << 20, 'h');  // far more than socket buffers hold
  const SqlParam file[] = {SqlParam::Bytes(large)};
  Store().Execute("insert into tbl_qmb_hmf (Seq, hmf) values (1, ?)", file);
  const std::string fetch =
      RequestLine("DBUseIsam", "DocGet", Fields({{"User", "QMX"}, {"Seq", "1"}}).Text());

  asio::io_context io;
  std::vector<asio::ip::tcp::socket> stuck;
  for (int i = 0; i < 3; ++i) {
    asio::ip::tcp::socket& socket = stuck.emplace_back(io);
    socket.open(asio::ip::tcp::v4());
    socket.set_option(asio::socket_base::receive_buffer_size(4096));
    socket.connect({asio::ip::address_v4::loopback(), dsqmx_.Port()});
    asio::write(socket, asio::buffer(fetch));
  }
  // Their replies are under way once each client has bytes waiting.
  const Clock::time_point writing_by = Clock::now() + 20s;
  for (asio::ip::tcp::socket& socket : stuck) {
    while (socket.available() == 0 && Clock::now() < writing_by) std::this_thread::sleep_for(5ms);
    ASSERT_GT(socket.available(), 0u) << "no reply started";
  }
  // The main thread is free for others meanwhile.
  EXPECT_EQ(Send("DocView", Fields({{"User", "QMX"}}), std::nullopt).Status(), "DocView");

  const Clock::time_point asked = Clock::now();
  ASSERT_TRUE(platform::SendCopyData(dsqmx_.Program().Pid(), "Close"));
  EXPECT_EQ(dsqmx_.Program().WaitForExit(20s), 0) << dsqmx_.Program().Stderr();
  // Well within the send timeout that would end the stuck writes anyway.
  EXPECT_LT(Clock::now() - asked, 15s);
}

}  // namespace
}  // namespace qmx::testing
