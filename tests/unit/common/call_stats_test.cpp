// The call figures: counts by outcome, total and largest time, many threads
// counting at once, the reset, and their text between server and qmxctl.
#include "common/call_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/call_stats_text.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;

// The three _LogIn calls fall into one row whatever their outcome: 3 + 1 + 2 ms make a total of
// 6000us, and the largest is 3000us. The empty outcome of the "command" call leaves its list of
// outcomes empty, and events give a row with timed set to false.
TEST(CallStatsTest, CountsCallsByOutcomeWithTotalAndLargestTime) {
  CallStats stats;
  stats.Count("DBUse", "_LogIn", "LogOn", 3ms);
  stats.Count("DBUse", "_LogIn", "ErrorPw", 1ms);
  stats.Count("DBUse", "_LogIn", "LogOn", 2ms);
  stats.Count("command", "LogIn", "", 5us);
  stats.CountEvent("port", "connections accepted");
  stats.CountEvent("port", "connections accepted");

  const std::vector<CallFigures> expected = {
      {.group = "DBUse",
       .name = "_LogIn",
       .calls = 3,
       .total = 6000us,
       .largest = 3000us,
       .outcomes = {{"LogOn", 2}, {"ErrorPw", 1}}},
      {.group = "command", .name = "LogIn", .calls = 1, .total = 5us, .largest = 5us},
      {.group = "port", .name = "connections accepted", .calls = 2, .timed = false},
  };
  EXPECT_EQ(stats.Figures(), expected);
}

TEST(CallStatsTest, ManyThreadsCountingAtOnceLoseNoCall) {
  CallStats stats;
  constexpr int kThreads = 8;
  constexpr int kCallsEach = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run; stats is shared by reference.
    threads.emplace_back([&stats, t] {
      for (int i = 0; i < kCallsEach; ++i) {
        // Every thread on the shared row, half of them on a row of their own too.
        stats.Count("DBUse", "_getAllUserStrings", i % 2 == 0 ? "getAllUserStrings" : "Error", 1us);
        if (t % 2 == 0) stats.Count("DBUse", "_thread" + std::to_string(t), "x", 2us);
      }
    });
  }
  // All threads must have ended before the figures are read, or calls still to come would be
  // missing from the sums.
  for (std::thread& thread : threads) thread.join();

  const std::vector<CallFigures> figures = stats.Figures();
  // One shared row and one for each even thread number: 1 + 8 / 2 = 5.
  ASSERT_EQ(figures.size(), 1u + kThreads / 2);
  // The shared row is first both by name and by time of first use, since each thread counts it
  // before its own. It holds 8 * 5000 = 40,000 calls of 1us, half of them with each outcome.
  const CallFigures& shared = figures[0];
  EXPECT_EQ(shared.name, "_getAllUserStrings");
  EXPECT_EQ(shared.calls, uint64_t{kThreads * kCallsEach});
  EXPECT_EQ(shared.total, std::chrono::microseconds(kThreads * kCallsEach));
  EXPECT_EQ(shared.largest, 1us);
  EXPECT_EQ(shared.outcomes, (std::vector<std::pair<std::string, uint64_t>>{
                                 {"getAllUserStrings", kThreads * kCallsEach / 2},
                                 {"Error", kThreads * kCallsEach / 2}}));
  // Each remaining row belongs to a single thread: 5000 calls of 2us, 10,000us in total.
  for (size_t i = 1; i < figures.size(); ++i) {
    EXPECT_EQ(figures[i].calls, uint64_t{kCallsEach}) << figures[i].name;
    EXPECT_EQ(figures[i].total, std::chrono::microseconds(2 * kCallsEach)) << figures[i].name;
  }
}

TEST(CallStatsTest, ResetReturnsTheFiguresAndStartsAfresh) {
  CallStats stats;
  stats.Count("DBUse", "_LogIn", "LogOn", 7ms);
  // The call that resets still returns what had been counted up to then.
  const std::vector<CallFigures> before = stats.Figures(/*reset=*/true);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].calls, 1u);
  EXPECT_TRUE(stats.Figures().empty());

  stats.Count("DBUse", "_LogIn", "ErrorPw", 1ms);
  const std::vector<CallFigures> after = stats.Figures();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].calls, 1u);
  // 1000us and not the earlier 7ms: the largest time is cleared along with the counts.
  EXPECT_EQ(after[0].largest, 1000us);
  EXPECT_EQ(after[0].outcomes, (std::vector<std::pair<std::string, uint64_t>>{{"ErrorPw", 1}}));
}

TEST(CallStatsTextTest, FiguresSurviveTheirTextAndAResetQueryClearsThem) {
  CallStats stats;
  stats.Count("DBUse", std::string(kUnknownCallName), "ErrorDb", 120us);
  stats.Count("DBUse", "_LogIn", "LogOn", 3ms);
  stats.Count("DBUse", "_LogIn", "ErrorPw", 1ms);
  stats.Count("command", "GroupChat", "", 9us);
  stats.CountEvent("port", "clients dropped");
  const std::vector<CallFigures> figures = stats.Figures();

  // The order matters. The plain query must leave the figures alone for the reset query to return
  // the same ones, and only after that is the answer empty.
  EXPECT_EQ(ParseCallFigures(AnswerStatsQuery(stats, "")), figures);
  EXPECT_EQ(ParseCallFigures(AnswerStatsQuery(stats, kStatsResetQuery)), figures);
  EXPECT_EQ(AnswerStatsQuery(stats, ""), "");
}

TEST(CallStatsTextTest, MalformedLinesAreRefused) {
  // A line has six fields parted by tabs. The last, the outcomes as name=count, may be empty, but
  // its tab must be there, which is what the first text lacks.
  for (const char* text : {"DBUse\t_LogIn\t1\t2\t3\n",         // five fields
                           "DBUse\t_LogIn\tmany\t2\t3\t\n",    // not a count
                           "DBUse\t_LogIn\t1\t2\t3\tLogOn\n",  // an outcome without count
                           "DBUse\t_LogIn\t1\t2\t3\tLogOn=x\n"}) {
    EXPECT_THROW(ParseCallFigures(text), CallFiguresTextError) << text;
  }
}

}  // namespace
}  // namespace qmx
