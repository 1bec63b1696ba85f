/*
 * Checks the platform layer against the real operating system: files, Unix sockets, signals and
 * started programs. The endpoint tests share one shape: a ScopedRunFolder is set up first, then a
 * FrameRecorder, then the endpoint that calls it, so destruction runs in the reverse order and no
 * callback meets a dead recorder. Frames reach the endpoint either through the platform's own
 * senders or, where a frame must be malformed or its answer seen byte by byte, through Frame and
 * SendRawFrame. Process identifiers double as window handles throughout.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/instance_lock.h"
#include "platform/program_path.h"
#include "platform/signals.h"
#include "platform/window_endpoint.h"
#include "test_support.h"
#include "window_endpoint_test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::WindowEndpoint;

using test::ScopedRunFolder;

// The frames an endpoint received, in order; a query is answered with
// "<number>:<text>".
class FrameRecorder {
 public:
  struct Received {
    uint32_t number;
    std::string text;
    bool operator==(const Received&) const = default;
  };

  // The callback captures this, so the recorder must outlive the endpoint it is given to. The
  // tests block on a socket while the endpoint answers, so the callback runs on another thread and
  // the mutex has to guard frames_.
  WindowEndpoint::Receiver Receiver() {
    return [this](uint32_t number, const std::string& text) {
      std::lock_guard lock(mutex_);
      frames_.push_back({number, text});
      return std::to_string(number) + ":" + text;
    };
  }
  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Received& frame : frames_) texts.push_back(frame.text);
    return texts;
  }
  std::vector<Received> Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  std::mutex mutex_;
  std::vector<Received> frames_;
};

// Writes number and size as 32-bit little-endian values, then the data and four zero bytes. The
// size is taken as given and not from the data, so that a test can declare a false one; an honest
// frame of three data bytes is 4 + 4 + 3 + 4 = 15 bytes long.
std::string Frame(uint32_t size, std::string_view data, uint32_t number = platform::kFrameText) {
  std::string frame;
  for (uint32_t value : {number, size}) {
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  frame.append(data);
  frame.append(4, '\0');  // sender handle
  return frame;
}

// Sends raw bytes to the endpoint and returns all it answered before it
// closed the connection.
std::string SendRawFrame(const fs::path& socket_path, const std::string& bytes) {
  asio::io_context io;
  asio::local::stream_protocol::socket socket(io);
  socket.connect(asio::local::stream_protocol::endpoint(socket_path.string()));
  asio::write(socket, asio::buffer(bytes));
  // Ends the sending side, so that the endpoint sees the end of a short frame instead of waiting
  // for the rest, while the answer can still come back.
  socket.shutdown(asio::socket_base::shutdown_send);
  std::string answer;
  asio::error_code error;
  // Reads until the endpoint closes. That end arrives as an error, which is expected here, so it
  // is collected instead of thrown.
  asio::read(socket, asio::dynamic_buffer(answer), error);
  return answer;
}

TEST(DsQmxPlatformTest, RunFolderIsCreatedPrivate) {
  ScopedRunFolder run;
  ASSERT_FALSE(fs::exists(run.Path()));
  EXPECT_EQ(platform::EnsureRunFolder(), run.Path());
  // The mask drops the bits beyond the usual nine, and what remains must be exactly 0700.
  EXPECT_EQ(fs::status(run.Path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(platform::EnsureRunFolder(), run.Path());  // an existing one is fine
}

TEST(DsQmxPlatformTest, InstanceLockHasOneHolderAtATime) {
  ScopedRunFolder run;
  std::unique_ptr<platform::InstanceLock> first = platform::InstanceLock::TryAcquire("QmxTest");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(fs::exists(run.Path() / "QmxTest.lock"));
  EXPECT_EQ(platform::InstanceLock::TryAcquire("QmxTest"), nullptr);
  // Another name is another lock. The temporary gives it up again at the end of the statement,
  // whereas first holds its lock until the reset below.
  EXPECT_NE(platform::InstanceLock::TryAcquire("QmxOther"), nullptr);
  first.reset();
  EXPECT_NE(platform::InstanceLock::TryAcquire("QmxTest"), nullptr);
}

TEST(DsQmxPlatformTest, ExecutableFolderAndArguments) {
  // Ties the test to its build: the test program must be called unit_tests, as the first argument
  // below must also end with that name.
  EXPECT_TRUE(fs::exists(platform::ExecutableFolder() / "unit_tests"));
  std::vector<std::string> arguments = platform::ProcessArguments(platform::OwnWindowHandle());
  ASSERT_FALSE(arguments.empty());
  EXPECT_TRUE(arguments[0].ends_with("unit_tests"));
  // No process has the number -1, and the answer is an empty list, not an exception.
  EXPECT_TRUE(platform::ProcessArguments(-1).empty());
}

TEST(DsQmxPlatformTest, WindowEndpointDeliversTextsAndAnswers) {
  ScopedRunFolder run;
  FrameRecorder received;
  // Declared outside the block, so that the path is still known once the endpoint's destructor has
  // removed the socket.
  fs::path socket_path;
  {
    WindowEndpoint endpoint(received.Receiver());
    EXPECT_EQ(endpoint.Handle(), platform::OwnWindowHandle());
    socket_path = platform::WindowEndpointPath(endpoint.Handle());
    EXPECT_EQ(socket_path, run.Path() / ("win-" + std::to_string(endpoint.Handle()) + ".sock"));
    EXPECT_EQ(fs::status(socket_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_TRUE(platform::IsWindowAlive(endpoint.Handle()));
    EXPECT_TRUE(platform::SendCopyData(endpoint.Handle(), "Close"));
    EXPECT_TRUE(platform::SendCopyData(endpoint.Handle(), ""));
    // The text ends at its terminator, whatever the frame's size says.
    // A text frame is answered with the one byte alone, whatever the
    // receiver returned.
    EXPECT_EQ(SendRawFrame(socket_path, Frame(8, std::string("Hi\0rest\0", 8))), "\1");
    // Three frames from three sends: the liveness check before them leaves no trace in the
    // recorder.
    EXPECT_EQ(received.Frames(),
              (std::vector<FrameRecorder::Received>{{platform::kFrameText, "Close"},
                                                    {platform::kFrameText, ""},
                                                    {platform::kFrameText, "Hi"}}));
  }
  EXPECT_FALSE(fs::exists(socket_path));
  // The process still runs, but its endpoint is gone, and liveness goes by the endpoint.
  EXPECT_FALSE(platform::IsWindowAlive(platform::OwnWindowHandle()));
  EXPECT_FALSE(platform::SendCopyData(platform::OwnWindowHandle(), "Close", 200ms));
}

TEST(DsQmxPlatformTest, WindowEndpointIgnoresIncompleteAndOversizedFrames) {
  ScopedRunFolder run;
  FrameRecorder received;
  WindowEndpoint endpoint(received.Receiver());
  fs::path socket_path = platform::WindowEndpointPath(endpoint.Handle());
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cuts follow from the eight header bytes: 13 bytes hold the header and the 5 of "Close"
  // where 10 were declared, and 14 hold the header and all 6 data bytes but no sender handle. The
  // last case declares one byte more than the limit and sends a single one, so the size alone must
  // get it refused.
  const std::vector<Case> cases = {
      {"nothing (a liveness test)", ""},
      {"half a header", std::string("\0\0\0", 3)},
      {"data cut short", Frame(10, "Close").substr(0, 13)},
      {"no sender handle", Frame(6, std::string("Close\0", 6)).substr(0, 14)},
      {"too big", Frame(WindowEndpoint::kMaxFrameData + 1, "x")},
  };
  for (const Case& c : cases) {
    // An accepted text frame would be answered with the byte 1, so an empty answer means the frame
    // was dropped.
    EXPECT_EQ(SendRawFrame(socket_path, c.bytes), "") << c.name;
  }
  // The terminator counts in a frame's size, as in the 6 bytes for "Close" above, so a text of
  // exactly the limit is already too long.
  EXPECT_FALSE(platform::SendCopyData(endpoint.Handle(),
                                      std::string(WindowEndpoint::kMaxFrameData, 'x'), 2s));
  // The bad frames must not have stopped the endpoint: the next good one arrives, and it is the
  // only one recorded.
  EXPECT_TRUE(platform::SendCopyData(endpoint.Handle(), "after"));
  EXPECT_EQ(received.Texts(), std::vector<std::string>{"after"});
}

TEST(DsQmxPlatformTest, WindowEndpointAnswersQueriesWithTheReceiversReply) {
  ScopedRunFolder run;
  FrameRecorder received;
  WindowEndpoint endpoint(received.Receiver());
  struct Case {
    uint32_t number;
    std::string text;
  };
  const std::vector<Case> cases = {
      {platform::kFrameControl, "status"},
      {platform::kFrameLoginQuery, "kim\n10.0.0.7"},
      {platform::kFrameLoginQuery, "\xB1\xE8"},  // code page 949 bytes pass unchanged
      {7, ""},
  };
  for (const Case& c : cases) {
    // QueryWindow hands back the bare reply, without the leading byte and size. For number 7 with
    // an empty text that is "7:".
    EXPECT_EQ(platform::QueryWindow(endpoint.Handle(), c.number, c.text, 5s),
              std::to_string(c.number) + ":" + c.text)
        << c.number;
  }
  // On the wire: the byte, the reply's size, the reply.
  EXPECT_EQ(SendRawFrame(platform::WindowEndpointPath(endpoint.Handle()),
                         Frame(3, std::string("ab\0", 3), platform::kFrameControl)),
            std::string("\1\4\0\0\0"
                        "1:ab",
                        9));
  // One more than the cases, for the raw frame above. Its answer has 1 + 4 + 4 = 9 bytes, the size
  // field holding 4 for "1:ab".
  EXPECT_EQ(received.Texts().size(), cases.size() + 1);
}

TEST(DsQmxPlatformTest, WindowEndpointCutsRepliesAtTheFrameLimit) {
  ScopedRunFolder run;
  WindowEndpoint endpoint([](uint32_t, const std::string&) {
    return std::string(WindowEndpoint::kMaxFrameData + 100, 'r');
  });
  // A reply that is too long is shortened, not refused: the last 100 bytes are lost and the query
  // still succeeds.
  EXPECT_EQ(platform::QueryWindow(endpoint.Handle(), platform::kFrameControl, "status", 5s),
            std::string(WindowEndpoint::kMaxFrameData, 'r'));
}

TEST(DsQmxPlatformTest, SendCopyDataToNoWindowFails) {
  ScopedRunFolder run;
  EXPECT_FALSE(platform::IsWindowAlive(platform::OwnWindowHandle()));
  EXPECT_FALSE(platform::SendCopyData(platform::OwnWindowHandle(), "Close", 200ms));
  // An empty optional keeps a failed query apart from one answered with an empty reply.
  EXPECT_EQ(
      platform::QueryWindow(platform::OwnWindowHandle(), platform::kFrameControl, "status", 200ms),
      std::nullopt);
}

TEST(DsQmxPlatformTest, SignalWatcherTurnsEachTermIntoACall) {
  // Atomic because the loop below merely sleeps, so the call has to come from another thread.
  std::atomic<int> calls{0};
  platform::SignalWatcher watcher([&] { ++calls; });
  for (int expected = 1; expected <= 2; ++expected) {
    // This signals the test program itself; without a live watcher, SIGTERM would end it.
    ASSERT_TRUE(platform::RequestEnd(platform::OwnWindowHandle()));
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // Each call is awaited before the next signal goes out, since pending signals of one kind can
    // merge into one.
    while (calls < expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(calls, expected);
  }
}

TEST(DsQmxPlatformTest, ChildProcessReportsExitCodes) {
  test::TempFolder folder;
  fs::path output_file = folder.Path() / "output.txt";
  struct Case {
    const char* script;
    int exit_code;
    const char* output;
  };
  // The scripts show in turn a plain exit code, the added environment variable, both output
  // streams in one file, and an input that is at its end. A child ended by a signal is reported as
  // 128 plus the signal's number, so SIGTERM gives 143.
  const Case cases[] = {
      {"exit 7", 7, ""},
      {"test \"$QMX_CHILD_TEST\" = yes", 0, ""},
      {"echo said; echo complaint >&2; exit 1", 1, "said\ncomplaint\n"},
      {"read -r line || exit 3", 3, ""},  // input is /dev/null, not ours
      {"kill -TERM $$", 128 + 15, ""},
  };
  for (const Case& c : cases) {
    platform::ChildOptions options;
    options.environment = {{"QMX_CHILD_TEST", "yes"}};
    options.output_file = output_file.string();
    platform::ChildProcess child("/bin/sh", {"-c", c.script}, options);
    EXPECT_EQ(child.WaitFor(10s), c.exit_code) << c.script;
    // The cases share one output file, so each child must start it afresh for the text to match.
    EXPECT_EQ(test::ReadTextFile(output_file), c.output) << c.script;
  }

  platform::ChildProcess sleeper("/bin/sleep", {"30"});
  // A wait that runs out gives nullopt and leaves the child running, so it can be asked to end and
  // be waited for again.
  EXPECT_EQ(sleeper.WaitFor(50ms), std::nullopt);
  EXPECT_TRUE(platform::RequestEnd(sleeper.Pid()));
  EXPECT_EQ(sleeper.WaitFor(10s), 128 + 15);
  EXPECT_THROW(platform::ChildProcess("/no/such/program", {}), std::system_error);
}

// A started program (SvQMX, a test's DsQMX) must not hold our sockets,
// locks or files open after we have closed them or ended.
TEST(DsQmxPlatformTest, ChildProcessInheritsNoDescriptorOfOurs) {
  const int inheritable = ::open("/dev/null", O_RDONLY);  // without close-on-exec
  ASSERT_GE(inheritable, 0);
  // The shell looks for the number among its own open descriptors and exits with 0 when it is not
  // there.
  platform::ChildProcess child("/bin/sh",
                               {"-c", "test ! -e /proc/self/fd/" + std::to_string(inheritable)});
  EXPECT_EQ(child.WaitFor(10s), 0);
  ::close(inheritable);
}

}  // namespace
}  // namespace qmx
