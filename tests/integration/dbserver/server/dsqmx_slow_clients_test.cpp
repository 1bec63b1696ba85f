// Clients that hold a connection without finishing a request, against the
// real program: those that send nothing and those that trickle a request a
// byte a second fill the connection cap only until the idle timeout or the
// line's time ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dsqmx_process.h"
#include "platform/process.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answered by the reference-store family without any database: "ErrorDb".
const std::string kRequest = RequestLine("DBUseIsam", "noSuchOp", "");

TEST(DsQmxSlowClientsTest, SilentAndTricklingClientsAreDroppedAndNewOnesServed) {
  constexpr int kClients = 600;
  constexpr auto kIdle = 3s;
  DsQmxInstallation installation(
      {.server = {{"IdleTimeoutSeconds", "3"},
                  {"LineTimeoutSeconds", "2"},
                  {"MaxConnections", std::to_string(kClients)},
                  {"MaxConnectionsPerAddress", std::to_string(kClients)}}});
  DsQmxProcess program(installation);
  ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();
  const uint16_t port = installation.Port();
  // After one request, so that whatever the program sets up at its first
  // one counts as its own; the counts may still hold that request's
  // connection, which only makes them larger.
  ASSERT_EQ(Request(port, kRequest).Status(), "ErrorDb");
  const size_t threads = ThreadCount(program.Pid());
  const size_t files = OpenFileCount(program.Pid());

  // Each client here holds a few descriptors of this process.
  platform::RaiseOpenFileLimit();
  std::vector<std::unique_ptr<DbTestClient>> silent;
  std::vector<std::unique_ptr<DbTestClient>> trickling;
  const Clock::time_point connected = Clock::now();
  for (int i = 0; i < kClients / 2; ++i) {
    silent.push_back(std::make_unique<DbTestClient>(port));
    trickling.push_back(std::make_unique<DbTestClient>(port));
    trickling.back()->Send(kRequest.substr(0, 1));
  }
  DbTestClient turned_away(port);
  EXPECT_TRUE(turned_away.SeesEnd(1s)) << "the cap was not reached";
  EXPECT_LT(Clock::now() - connected, kIdle) << "too slow to show the cap reached";

  // A byte a second keeps the idle clock from running out, never the line's.
  std::vector<bool> ended(trickling.size(), false);
  size_t sending = trickling.size();
  for (size_t sent = 1; sending > 0 && Clock::now() - connected < 10s; ++sent) {
    std::this_thread::sleep_for(1s);
    for (size_t i = 0; i < trickling.size(); ++i) {
      if (ended[i]) continue;
      try {
        trickling[i]->Send(kRequest.substr(sent, 1));
      } catch (const std::system_error&) {
        ended[i] = true;
        --sending;
      }
    }
  }
  // One wait for all, so that a program that keeps them does not hold the
  // test for long.
  const Clock::time_point deadline = Clock::now() + 5s;
  int still_open = 0;
  for (auto* clients : {&silent, &trickling}) {
    for (std::unique_ptr<DbTestClient>& client : *clients) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      still_open += !client->SeesEnd(std::max<std::chrono::milliseconds>(left, 50ms));
    }
  }
  EXPECT_EQ(still_open, 0);

  for (int i = 0; i < 10; ++i) {
    DbReply reply = Request(port, kRequest);
    EXPECT_EQ(reply.Status(), "ErrorDb") << reply.failure;
  }
  silent.clear();
  trickling.clear();
  EXPECT_TRUE(WaitUntilBackTo(program.Pid(), threads, files, 20s))
      << "threads " << ThreadCount(program.Pid()) << " of " << threads << ", descriptors "
      << OpenFileCount(program.Pid()) << " of " << files;
  EXPECT_TRUE(platform::RequestEnd(program.Pid()));
  EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
}

}  // namespace
}  // namespace qmx::testing
