/*
 * Checks the order in which MainThread runs immediate and timed tasks and that a post from another
 * thread wakes its loop; in both tests a task calls Quit to end Run.
 */
#include "net/main_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace qmx {
namespace {

using std::chrono::milliseconds;

TEST(MainThreadTest, TimedTasksRunInDueOrderAfterTheTasksQueuedBeforeThem) {
  MainThread main_thread;
  std::string order;
  // Posted in the order c, b, a, so the expected abc can only come from the due times.
  main_thread.PostAfter(milliseconds(60), [&] { order += "c"; });
  main_thread.PostAfter(milliseconds(30), [&] { order += "b"; });
  main_thread.Post([&] { order += "a"; });
  main_thread.PostAfter(milliseconds(90), [&] { main_thread.Quit(); });
  const auto started = std::chrono::steady_clock::now();
  main_thread.Run();
  EXPECT_EQ(order, "abc");
  EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(90));
}

TEST(MainThreadTest, APostFromAnotherThreadIsNotHeldUpByALaterTimedTask) {
  MainThread main_thread;
  bool timed_ran = false;
  main_thread.PostAfter(std::chrono::hours(1), [&] { timed_ran = true; });
  std::thread poster([&] { main_thread.Post([&] { main_thread.Quit(); }); });
  main_thread.Run();
  poster.join();
  EXPECT_FALSE(timed_ran);
  // Once the loop has quit, a timed task is refused and PostAfter returns false.
  EXPECT_FALSE(main_thread.PostAfter(milliseconds(1), [] {}));
}

}  // namespace
}  // namespace qmx
