// The server's threads: a task runs on a thread that waits for one rather
// than on a new thread, a thread without a task ends after its keep, what a
// task holds is let go when it ends, and the shutdown waits for every task.
#include "net/thread_set.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <thread>

namespace qmx {
namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(ThreadSet, WaitsForEveryTask) {
  ThreadSet threads;
  std::atomic<int> done{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 8; ++i) threads.Start([&] { ++done; });
  threads.Start([&, released] {
    released.wait();
    ++done;
  });
  EXPECT_FALSE(threads.WaitAll(50ms));
  EXPECT_EQ(threads.Running(), 1u);
  release.set_value();
  EXPECT_TRUE(threads.WaitAll(10s));
  EXPECT_EQ(threads.Running(), 0u);
  EXPECT_EQ(threads.Threads(), 0u);
  EXPECT_EQ(done, 9);
}

TEST(ThreadSet, ATaskRunsOnAWaitingThreadAndLetsGoOfWhatItHeld) {
  ThreadSet threads;
  std::set<std::thread::id> used;
  for (int i = 0; i < 20; ++i) {
    auto held = std::make_shared<int>(i);
    std::weak_ptr<int> watch = held;
    std::promise<std::thread::id> ran;
    threads.Start([&ran, held = std::move(held)] { ran.set_value(std::this_thread::get_id()); });
    used.insert(ran.get_future().get());
    ASSERT_TRUE(WaitUntil([&] { return threads.Running() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return watch.expired(); })) << "task " << i;
  }
  EXPECT_EQ(used.size(), 1u);
  EXPECT_EQ(threads.Threads(), 1u);
}

TEST(ThreadSet, ThreadsWithoutATaskEndAfterTheirKeep) {
  ThreadSet threads(100ms);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 4; ++i) threads.Start([released] { released.wait(); });
  EXPECT_EQ(threads.Threads(), 4u);
  release.set_value();
  EXPECT_TRUE(WaitUntil([&] { return threads.Threads() == 0; }));
  EXPECT_EQ(threads.Running(), 0u);
  // A later task gets a new thread.
  std::promise<void> ran;
  threads.Start([&] { ran.set_value(); });
  ran.get_future().wait();
  EXPECT_TRUE(threads.WaitAll(10s));
}

}  // namespace
}  // namespace qmx
