/*
 * Checks qmxctl within the test process: how it reads its arguments, how it passes a command to a
 * server window and prints the reply, and how it picks the server among running processes.
 * FakeSvQmx opens a real window endpoint whose callback notes each command and chooses the reply.
 * RunQmxctl gets string streams, so its exit code, output and error text can be compared apart.
 * The tests that use windows create a ScopedRunFolder before anything else, so that it outlives
 * the endpoints opened in it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/window_endpoint_test_support.h"
#include "common/codepage.h"
#include "platform/window_endpoint.h"
#include "tools/qmxc_options.h"
#include "tools/qmxctl_command.h"
#include "tools/qmxctl_options.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;
using Arguments = std::vector<std::string_view>;

// Options may stand before or after the command, and the command is brought to lower case. Without
// options the handle is unset and the timeout is 120 seconds. --help ends the parsing, so the
// unknown option after it raises no error.
TEST(QmxctlOptionsTest, CommandHandleAndTimeout) {
  const QmxctlOptions options =
      ParseQmxctlArguments(Arguments{"--handle", "4321", "Status", "--timeout", "5"});
  EXPECT_EQ(options.command, "status");
  EXPECT_EQ(options.handle, 4321);
  EXPECT_EQ(options.timeout, 5s);

  const QmxctlOptions defaults = ParseQmxctlArguments(Arguments{"stop"});
  EXPECT_EQ(defaults.handle, std::nullopt);
  EXPECT_EQ(defaults.timeout, 120s);
  EXPECT_TRUE(ParseQmxctlArguments(Arguments{"--help", "--bogus"}).help);

  const QmxctlOptions stats = ParseQmxctlArguments(Arguments{"--reset", "STATS"});
  EXPECT_EQ(stats.command, "stats");
  EXPECT_TRUE(stats.reset);
  EXPECT_FALSE(ParseQmxctlArguments(Arguments{"stats"}).reset);
}

TEST(QmxctlOptionsTest, BadArgumentsAreUsageErrors) {
  // The numbers must be whole and above zero: "12ab" is refused, not read as 12. A timeout of
  // 86401 is one second more than a day. --reset does not go with start, nor --handle with stats,
  // and a handle alone is no command.
  const std::vector<Arguments> cases = {
      {},
      {"pause"},
      {"start", "stop"},
      {"start", "--handle"},
      {"start", "--handle", "0"},
      {"start", "--handle", "12ab"},
      {"start", "--handle", "-5"},
      {"start", "--timeout", "0"},
      {"start", "--timeout", "86401"},
      {"--handle", "5"},
      {"start", "--reset"},
      {"stats", "--handle", "5"},
  };
  for (const Arguments& arguments : cases) {
    EXPECT_THROW(ParseQmxctlArguments(arguments), UsageError) << arguments.size();
  }
}

// Stands in for SvQMX: answers each control command with a reply that
// depends on the word, and keeps the words it got.
class FakeSvQmx {
 public:
  // The callback notes each command as "number:text" before it answers. It takes the same mutex as
  // Commands(), so the list is not read while an entry is being added. The first word of the
  // answer, OK or ERROR, is what decides the exit code of qmxctl.
  FakeSvQmx()
      : endpoint_([this](uint32_t number, const std::string& text) -> std::string {
          std::lock_guard lock(mutex_);
          commands_.push_back(std::to_string(number) + ":" + text);
          if (text == "status") {
            return "OK\r\nServerState=" + Ko("작동 중") + "\r\nOnline=kim,\xFF" + "lee";
          }
          if (text == "update") return "ERROR " + Ko("갱신 파일이 없습니다");
          return "OK";
        }) {}
  std::string Handle() const { return std::to_string(endpoint_.Handle()); }
  std::vector<std::string> Commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> commands_;
  // Declared last on purpose of order: members are built from top to bottom and destroyed in
  // reverse, so the mutex and the list that the callback uses exist for as long as the endpoint
  // does.
  platform::WindowEndpoint endpoint_;
};

TEST(QmxctlTest, SendsTheCommandAndPrintsTheReplyInUtf8) {
  test::ScopedRunFolder run;
  FakeSvQmx server;
  const std::string handle = server.Handle();
  struct Case {
    const char* command;
    int exit_code;
    std::string printed;
  };
  const Case cases[] = {
      // A byte that is no code page 949 character is printed as it came.
      {"STATUS", kQmxctlDelivered, "OK\r\nServerState=작동 중\r\nOnline=kim,\xFFlee\n"},
      {"update", kQmxctlRefused, "ERROR 갱신 파일이 없습니다\n"},
      {"stop", kQmxctlDelivered, "OK\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunQmxctl(Arguments{c.command, "--handle", handle}, out, err), c.exit_code)
        << c.command;
    // CR LF inside the reply is kept, the Korean text is turned into UTF-8, and one line feed is
    // added at the end.
    EXPECT_EQ(out.str(), c.printed) << c.command;
    EXPECT_EQ(err.str(), "") << c.command;
  }
  const std::string control = std::to_string(platform::kFrameControl) + ":";
  // Every command arrived once, in the order sent, with the frame number for control commands.
  // "STATUS" was sent in lower case.
  EXPECT_EQ(server.Commands(),
            (std::vector<std::string>{control + "status", control + "update", control + "stop"}));
}

TEST(QmxctlTest, NoServerAndBadUsage) {
  test::ScopedRunFolder run;
  std::ostringstream out;
  std::ostringstream err;
  // Our own process has no window open here.
  const std::string nobody = std::to_string(platform::OwnWindowHandle());
  // A handle is given but no window belongs to it. The short timeout limits how long this call can
  // wait.
  EXPECT_EQ(RunQmxctl(Arguments{"status", "--handle", nobody, "--timeout", "1"}, out, err),
            kQmxctlNoServer);
  EXPECT_EQ(RunQmxctl(Arguments{"status"}, out, err), kQmxctlNoServer);  // none in this run folder
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("no running SvQMX"), std::string::npos);

  // Neither server runs: the figures say so for each.
  std::ostringstream stats_out;
  std::ostringstream stats_err;
  // Fresh streams are used because `err` already holds the messages of the calls above, while here
  // the whole error text is compared.
  EXPECT_EQ(RunQmxctl(Arguments{"stats"}, stats_out, stats_err), kQmxctlNoServer);
  EXPECT_EQ(stats_err.str(), "qmxctl: no running DsQMX\nqmxctl: no running SvQMX\n");

  std::ostringstream usage;
  EXPECT_EQ(RunQmxctl(Arguments{"pause"}, out, usage), kQmxctlUsage);
  EXPECT_NE(usage.str().find("usage: qmxctl"), std::string::npos);
}

TEST(QmxctlTest, FindsTheServerWhoseWindowExists) {
  test::ScopedRunFolder run;
  platform::WindowEndpoint window([](uint32_t, const std::string&) { return std::string(); });
  const long own = window.Handle();
  const long other = own + 1;  // a process without a window in this run folder
  using Entry = platform::ProcessEntry;
  // An entry has to match in both name and window: the first call has two entries of the right
  // name, and the one with an open window wins. The calls below take away one condition at a time.
  EXPECT_EQ(FindServer({Entry{own, "SvQMX", ""}, Entry{other, "SvQMX", ""}}, "SvQMX"), own);
  EXPECT_EQ(FindServer({Entry{own, "DsQMX", ""}}, "SvQMX"), std::nullopt);
  EXPECT_EQ(FindServer({Entry{own, "DsQMX", ""}}, "DsQMX"), own);
  EXPECT_EQ(FindServer({Entry{other, "SvQMX", ""}}, "SvQMX"), std::nullopt);
}

}  // namespace
}  // namespace qmx
