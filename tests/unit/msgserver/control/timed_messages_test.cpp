// The one-second timer's work: the five-minute getTimeMessage with its digit
// memory, JudgDataChange once a night (again after a failure), the noon and
// 18:00 update checks, and the timer that drives it on the main thread.
#include "msgserver/control/timed_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "common/notice.h"
#include "msgserver/control/judg_data_request.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

using namespace std::chrono_literals;

// The actions as one list of events: "judg", "time <scTime>", "update".
struct Recorder {
  // Read at each call of the action, so a test can change it between two ticks.
  bool db_ready = true;
  std::vector<std::string> events;

  // The lambdas hold a pointer to this Recorder, so it must stay in place and outlive the
  // TimedMessages built from them. The tests declare it first for that reason.
  TimedMessages::Actions Actions() {
    return {.db_ready = [this] { return db_ready; },
            .judg_data_change = [this] { events.push_back("judg"); },
            .time_message = [this](const std::string& time) { events.push_back("time " + time); },
            .update_check = [this] { events.push_back("update"); }};
  }
};

// Ticks once a second from `first` to `last` ("HH:NN:SS") of 2009-03-03.
void TickSeconds(TimedMessages& timed, std::string_view first, std::string_view last) {
  // "10:04:59" becomes 10 * 3600 + 4 * 60 + 59 = 36299 seconds.
  const auto seconds_of = [](std::string_view time) {
    return std::stoi(std::string(time.substr(0, 2))) * 3600 +
           std::stoi(std::string(time.substr(3, 2))) * 60 +
           std::stoi(std::string(time.substr(6, 2)));
  };
  // Both ends are included: "10:07:00" to "10:10:59" makes 240 ticks.
  for (int second = seconds_of(first); second <= seconds_of(last); ++second) {
    // Holds for 0 to 99 only; a larger value would give a first character beyond '9'.
    const auto two_digits = [](int value) {
      return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    };
    // The seconds are dropped: 36299 gives hour 10 and minute 604 % 60 = 4, thus "10:04". The same
    // text arrives up to 60 times in a row, so sending once per mark depends on what TimedMessages
    // remembers.
    const std::string now =
        "2009-03-03 " + two_digits(second / 3600) + ":" + two_digits(second / 60 % 60);
    timed.Tick(now);
  }
}

// The events must match in full and in order, so an extra or repeated action fails the case as
// well.
struct TickCase {
  const char* name;
  std::string first;
  std::string last;
  std::vector<std::string> events;
};

TEST(TimedMessages, SendsAtTheFirstTickOfEachFullFiveMinutes) {
  // A start at 10:05:30 still sends for 10:05, as any tick within the minute reaches the mark.
  // When several actions fall on one tick, JudgDataChange comes before the time message and the
  // update check after it. JudgDataChange needs no five-minute mark: a start at 01:42 sends it at
  // once, while the time message would have to wait for 01:45.
  const std::vector<TickCase> cases = {
      {"started at 10:07", "10:07:00", "10:10:59", {"time 2009-03-03 10:10:00"}},
      {"started at 10:05:30", "10:05:30", "10:05:31", {"time 2009-03-03 10:05:00"}},
      {"10:05:00 to 10:09:59", "10:05:00", "10:09:59", {"time 2009-03-03 10:05:00"}},
      {"10:04:59 to 10:15:00",
       "10:04:59",
       "10:15:00",
       {"time 2009-03-03 10:05:00", "time 2009-03-03 10:10:00", "time 2009-03-03 10:15:00"}},
      {"noon", "11:59:00", "12:04:59", {"time 2009-03-03 12:00:00", "update"}},
      {"six in the evening",
       "17:58:00",
       "18:06:00",
       {"time 2009-03-03 18:00:00", "update", "time 2009-03-03 18:05:00"}},
      {"12:05 has no update check", "12:05:00", "12:09:59", {"time 2009-03-03 12:05:00"}},
      {"JudgDataChange once in the hour 01",
       "00:58:00",
       "02:00:59",
       {"judg", "time 2009-03-03 01:00:00", "time 2009-03-03 01:05:00", "time 2009-03-03 01:10:00",
        "time 2009-03-03 01:15:00", "time 2009-03-03 01:20:00", "time 2009-03-03 01:25:00",
        "time 2009-03-03 01:30:00", "time 2009-03-03 01:35:00", "time 2009-03-03 01:40:00",
        "time 2009-03-03 01:45:00", "time 2009-03-03 01:50:00", "time 2009-03-03 01:55:00",
        "time 2009-03-03 02:00:00"}},
      {"started within the hour 01", "01:42:00", "01:42:10", {"judg"}},
  };
  for (const TickCase& tick_case : cases) {
    SCOPED_TRACE(tick_case.name);
    // A new object for each case, since the marks already used are remembered between ticks.
    Recorder recorder;
    TimedMessages timed(recorder.Actions());
    TickSeconds(timed, tick_case.first, tick_case.last);
    EXPECT_EQ(recorder.events, tick_case.events);
  }
}

TEST(TimedMessages, WithoutADatabaseNothingIsSentButTheMarkIsSpent) {
  Recorder recorder;
  TimedMessages timed(recorder.Actions());
  recorder.db_ready = false;
  TickSeconds(timed, "01:04:00", "01:05:30");
  recorder.db_ready = true;
  // Going on within the minute 01:05 is the point: had the mark been kept, its time message would
  // go out now that the database is ready. JudgDataChange does go out here, and the next time
  // message comes at 01:10.
  TickSeconds(timed, "01:05:31", "01:10:00");
  // JudgDataChange waited for the database; the mark of 01:05 was spent.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"judg", "time 2009-03-03 01:10:00"}));
}

TEST(TimedMessages, UpdateCheckRunsWhetherOrNotTheDatabaseIsReady) {
  Recorder recorder;
  recorder.db_ready = false;
  TimedMessages timed(recorder.Actions());
  // Sixty ticks at noon give one update check; the time message of 12:00 is dropped for lack of a
  // database.
  TickSeconds(timed, "12:00:00", "12:00:59");
  EXPECT_EQ(recorder.events, std::vector<std::string>{"update"});
}

TEST(TimedMessages, AFailedJudgDataChangeIsSentAgainWithinTheHourOnly) {
  Recorder recorder;
  TimedMessages timed(recorder.Actions());
  timed.Tick("2009-03-03 01:01");
  // The second tick of the same minute must not send again, although no reply has been reported
  // yet.
  timed.Tick("2009-03-03 01:01");
  timed.JudgDataChangeFailed();
  // Not at every tick, but at the next five-minute mark.
  timed.Tick("2009-03-03 01:02");
  timed.Tick("2009-03-03 01:04");
  EXPECT_EQ(recorder.events, std::vector<std::string>{"judg"});
  // The repeat goes out on this mark, ahead of the time message; the tick at 01:06 then shows that
  // the failure was used up by one repeat.
  timed.Tick("2009-03-03 01:05");
  timed.Tick("2009-03-03 01:06");
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"judg", "judg", "time 2009-03-03 01:05:00"}));

  // Next night, once more.
  recorder.events.clear();
  // The hour 01 is over, so nothing is sent. The next date makes the request due again, and only
  // once, as the tick at 01:02 shows.
  timed.Tick("2009-03-03 02:01");
  timed.Tick("2009-03-04 01:01");
  timed.Tick("2009-03-04 01:02");
  EXPECT_EQ(recorder.events, std::vector<std::string>{"judg"});
}

// A failed ErrorDb shows the request handler's own warning, since the
// request is the handler's; an Error shows the one every requester inherits.
TEST(TimedMessages, TheJudgDataChangeRequesterReArmsOnlyOnAFailedReply) {
  using Notices = std::vector<std::pair<std::string, std::string>>;
  // sent_in_the_hour counts the requests over the ticks at 01:00, 01:00 and 01:05: 1 if the reply
  // was a success, 2 if it was a failure.
  struct ReplyCase {
    const char* reply;
    int sent_in_the_hour;
    Notices notices;
  };
  for (const ReplyCase& reply_case :
       {ReplyCase{"JudgDataChange", 1, {}},
        ReplyCase{"ErrorDb", 2, {{"Tarvo - SERVER", Ko(kTextErrorDbCommand)}}},
        ReplyCase{"error", 2, {{"Tarvo", Ko(kTextErrorReply)}}}}) {
    SCOPED_TRACE(reply_case.reply);
    auto notices = std::make_shared<RecordingNotice>();
    ScopedNotice scoped(notices);
    Recorder recorder;
    TimedMessages timed(recorder.Actions());
    // The requester knows the timer's work only through this callback. It refers to timed, which
    // is declared first and so is destroyed after it.
    JudgDataRequest requester([&] { timed.JudgDataChangeFailed(); });
    timed.Tick("2009-03-03 01:00");
    // The failures count as handled too; what sets them apart is the callback and the notice.
    EXPECT_TRUE(requester.HandleReply(reply_case.reply, {}));
    // 01:00 is itself a five-minute mark, but one already used, so even after a failure the repeat
    // has to wait for 01:05.
    timed.Tick("2009-03-03 01:00");
    timed.Tick("2009-03-03 01:05");
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "judg"),
              reply_case.sent_in_the_hour);
    EXPECT_EQ(notices->Shown(), reply_case.notices);
  }
}

TEST(TimedMessages, TheTimeIsTheLocalClockToTheMinute) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so 2 means March. The -1 in tm_isdst lets
  // mktime work out daylight saving time for that day.
  local.tm_year = 2009 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 3;
  local.tm_hour = 14;
  local.tm_min = 35;
  local.tm_sec = 20;
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(FormatTickTime(when), "2009-03-03 14:35");
  // 14:35:20 plus 40 seconds is exactly 14:36:00, the first moment of the new minute; the 20
  // seconds before were cut off, not rounded.
  EXPECT_EQ(FormatTickTime(when + 40s), "2009-03-03 14:36");
}

// A main thread run by the test.
class SecondTimerTest : public ::testing::Test {
 protected:
  // main_thread_ is declared before runner_, so it exists by the time the new thread calls Run on
  // it.
  SecondTimerTest() : runner_([this] { main_thread_->Run(); }) {}
  ~SecondTimerTest() override {
    // Quit has to come first, as join would otherwise wait for a Run that does not return. Without
    // the join, destroying the running thread would end the program.
    main_thread_->Quit();
    runner_.join();
  }

  std::shared_ptr<MainThread> main_thread_ = std::make_shared<MainThread>();
  std::thread runner_;
};

TEST_F(SecondTimerTest, TicksOnTheMainThreadOnlyWhileEnabled) {
  std::vector<std::thread::id> ticks;  // main thread only
  std::promise<void> second_tick;
  // Declared apart from its creation so that the callback can refer to the timer that owns it.
  std::unique_ptr<SecondTimer> timer;
  timer = std::make_unique<SecondTimer>(main_thread_, [&] {
    ticks.push_back(std::this_thread::get_id());
    // Disabled from inside its own second tick: no tick runs after that.
    if (ticks.size() == 2) {
      // Switched off before the promise is set, so the waiting test cannot see the timer still
      // enabled.
      timer->SetEnabled(false);
      second_tick.set_value();
    }
  });
  EXPECT_FALSE(timer->Enabled());
  timer->SetEnabled(true);
  EXPECT_TRUE(timer->Enabled());
  ASSERT_EQ(second_tick.get_future().wait_for(10s), std::future_status::ready);
  // Two more seconds in which an enabled timer would have ticked.
  std::this_thread::sleep_for(2100ms);
  // Passing an empty function through the main thread makes sure that work posted earlier is done,
  // so ticks can be read here without a lock.
  ASSERT_TRUE(main_thread_->PostAndWait([] {}));
  // Two equal ids show both that exactly two ticks ran and that they ran on the main thread, not
  // on the timer's own.
  EXPECT_EQ(ticks, (std::vector<std::thread::id>{runner_.get_id(), runner_.get_id()}));
  EXPECT_FALSE(timer->Enabled());
  timer.reset();  // ends its thread
}

}  // namespace
}  // namespace qmx::sv
