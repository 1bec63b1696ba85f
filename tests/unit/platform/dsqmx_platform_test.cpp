#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

namespace qmx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::WindowEndpoint;

// Points TARVO_RUN_DIR at a run folder of the test's own (not created) and
// puts the previous value back afterwards.
class ScopedRunFolder {
 public:
  ScopedRunFolder() : path_(folder_.Path() / "run") {
    if (const char* old = std::getenv("TARVO_RUN_DIR")) previous_ = old;
    setenv("TARVO_RUN_DIR", path_.c_str(), 1);
  }
  ~ScopedRunFolder() {
    if (previous_) {
      setenv("TARVO_RUN_DIR", previous_->c_str(), 1);
    } else {
      unsetenv("TARVO_RUN_DIR");
    }
  }
  const fs::path& Path() const { return path_; }

 private:
  test::TempFolder folder_;
  fs::path path_;
  std::optional<std::string> previous_;
};

// The texts an endpoint received, in order.
class TextRecorder {
 public:
  void Add(const std::string& text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
    added_.notify_all();
  }
  bool WaitForCount(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, limit, [&] { return texts_.size() >= count; });
  }
  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable added_;
  std::vector<std::string> texts_;
};

std::string Frame(uint32_t size, std::string_view data) {
  std::string frame;
  for (uint32_t value : {0u, size}) {
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  frame.append(data);
  frame.append(4, '\0');  // sender handle
  return frame;
}

// Sends raw bytes to the endpoint and says whether the one-byte answer came.
bool SendRawFrame(const fs::path& socket_path, const std::string& bytes) {
  asio::io_context io;
  asio::local::stream_protocol::socket socket(io);
  socket.connect(asio::local::stream_protocol::endpoint(socket_path.string()));
  asio::write(socket, asio::buffer(bytes));
  socket.shutdown(asio::socket_base::shutdown_send);
  char answer = 0;
  asio::error_code error;
  size_t got = asio::read(socket, asio::buffer(&answer, 1), error);
  return got == 1;
}

TEST(DsQmxPlatformTest, RunFolderIsCreatedPrivate) {
  ScopedRunFolder run;
  ASSERT_FALSE(fs::exists(run.Path()));
  EXPECT_EQ(platform::EnsureRunFolder(), run.Path());
  EXPECT_EQ(fs::status(run.Path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(platform::EnsureRunFolder(), run.Path());  // an existing one is fine
}

TEST(DsQmxPlatformTest, InstanceLockHasOneHolderAtATime) {
  ScopedRunFolder run;
  std::unique_ptr<platform::InstanceLock> first = platform::InstanceLock::TryAcquire("QmxTest");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(fs::exists(run.Path() / "QmxTest.lock"));
  EXPECT_EQ(platform::InstanceLock::TryAcquire("QmxTest"), nullptr);
  EXPECT_NE(platform::InstanceLock::TryAcquire("QmxOther"), nullptr);
  first.reset();
  EXPECT_NE(platform::InstanceLock::TryAcquire("QmxTest"), nullptr);
}

TEST(DsQmxPlatformTest, ExecutableFolderAndArguments) {
  EXPECT_TRUE(fs::exists(platform::ExecutableFolder() / "unit_tests"));
  std::vector<std::string> arguments = platform::ProcessArguments(platform::OwnWindowHandle());
  ASSERT_FALSE(arguments.empty());
  EXPECT_TRUE(arguments[0].ends_with("unit_tests"));
  EXPECT_TRUE(platform::ProcessArguments(-1).empty());
}

TEST(DsQmxPlatformTest, WindowEndpointDeliversTextsAndAnswers) {
  ScopedRunFolder run;
  TextRecorder received;
  fs::path socket_path;
  {
    WindowEndpoint endpoint([&](const std::string& text) { received.Add(text); });
    EXPECT_EQ(endpoint.Handle(), platform::OwnWindowHandle());
    socket_path = platform::WindowEndpointPath(endpoint.Handle());
    EXPECT_EQ(socket_path, run.Path() / ("win-" + std::to_string(endpoint.Handle()) + ".sock"));
    EXPECT_EQ(fs::status(socket_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_TRUE(platform::IsWindowAlive(endpoint.Handle()));
    EXPECT_TRUE(platform::SendCopyData(endpoint.Handle(), "Close"));
    EXPECT_TRUE(platform::SendCopyData(endpoint.Handle(), ""));
    // The text ends at its terminator, whatever the frame's size says.
    EXPECT_TRUE(SendRawFrame(socket_path, Frame(8, std::string("Hi\0rest\0", 8))));
    EXPECT_EQ(received.Texts(), (std::vector<std::string>{"Close", "", "Hi"}));
  }
  EXPECT_FALSE(fs::exists(socket_path));
  EXPECT_FALSE(platform::IsWindowAlive(platform::OwnWindowHandle()));
  EXPECT_FALSE(platform::SendCopyData(platform::OwnWindowHandle(), "Close", 200ms));
}

TEST(DsQmxPlatformTest, WindowEndpointIgnoresIncompleteAndOversizedFrames) {
  ScopedRunFolder run;
  TextRecorder received;
  WindowEndpoint endpoint([&](const std::string& text) { received.Add(text); });
  fs::path socket_path = platform::WindowEndpointPath(endpoint.Handle());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"nothing (a liveness test)", ""},
      {"half a header", std::string("\0\0\0", 3)},
      {"data cut short", Frame(10, "Close").substr(0, 13)},
      {"no sender handle", Frame(6, std::string("Close\0", 6)).substr(0, 14)},
      {"too big", Frame(WindowEndpoint::kMaxFrameData + 1, "x")},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SendRawFrame(socket_path, c.bytes)) << c.name;
  }
  EXPECT_FALSE(platform::SendCopyData(endpoint.Handle(),
                                      std::string(WindowEndpoint::kMaxFrameData, 'x'), 2s));
  EXPECT_TRUE(platform::SendCopyData(endpoint.Handle(), "after"));
  EXPECT_EQ(received.Texts(), std::vector<std::string>{"after"});
}

TEST(DsQmxPlatformTest, SendCopyDataToNoWindowFails) {
  ScopedRunFolder run;
  EXPECT_FALSE(platform::IsWindowAlive(platform::OwnWindowHandle()));
  EXPECT_FALSE(platform::SendCopyData(platform::OwnWindowHandle(), "Close", 200ms));
}

TEST(DsQmxPlatformTest, SignalWatcherTurnsEachTermIntoACall) {
  std::atomic<int> calls{0};
  platform::SignalWatcher watcher([&] { ++calls; });
  for (int expected = 1; expected <= 2; ++expected) {
    ASSERT_TRUE(platform::RequestEnd(platform::OwnWindowHandle()));
    auto deadline = std::chrono::steady_clock::now() + 5s;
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
    EXPECT_EQ(test::ReadTextFile(output_file), c.output) << c.script;
  }

  platform::ChildProcess sleeper("/bin/sleep", {"30"});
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
  platform::ChildProcess child("/bin/sh",
                               {"-c", "test ! -e /proc/self/fd/" + std::to_string(inheritable)});
  EXPECT_EQ(child.WaitFor(10s), 0);
  ::close(inheritable);
}

}  // namespace
}  // namespace qmx
