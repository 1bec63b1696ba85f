#include "msgserver/control/timed_messages.h"

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string_view>
#include <utility>

namespace qmx::sv {

std::string FormatTickTime(std::chrono::system_clock::time_point when) {
  const std::time_t time = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  {
    // std::localtime hands out one shared buffer; copy it under a lock.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (const std::tm* converted = std::localtime(&time)) local = *converted;
  }
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, length);
}

TimedMessages::TimedMessages(Actions actions) : actions_(std::move(actions)) {}

void TimedMessages::Tick(const std::string& now) {
  constexpr size_t kTickTimeLength = 16;  // "YYYY-MM-DD HH:NN"
  if (now.size() < kTickTimeLength) return;
  const std::string_view text = now;
  const std::string_view hour = text.substr(11, 2);

  // The remembered digit alternates between "0" and "5", so each full five
  // minutes runs once, at its first tick, even while the database is not
  // ready.
  const std::string digit(text.substr(15, 1));
  const bool five_minute_mark = (digit == "0" || digit == "5") && digit != last_five_minute_digit_;

  // JudgDataChange recomputes the next hearing date of every case of the
  // office: over 50,000 cases about 0.2 s of DsQMX and MariaDB CPU a call
  // (over a second when dates change), some 800 CPU seconds if sent at every
  // tick of the hour. Its result changes only with the date, so it goes out
  // once a night, at the first tick of the hour 01, and again within that
  // hour only when the last one failed: at the next five-minute mark, so that
  // a database that cannot be opened is not asked, and the failure shown,
  // once a second.
  if (hour == "01") {
    if (judg_data_change_due_ && (!judg_data_change_failed_ || five_minute_mark) &&
        actions_.db_ready()) {
      judg_data_change_due_ = false;
      judg_data_change_failed_ = false;
      actions_.judg_data_change();
    }
  } else {
    judg_data_change_due_ = true;
    judg_data_change_failed_ = false;
  }

  if (!five_minute_mark) return;
  last_five_minute_digit_ = digit;
  if (actions_.db_ready()) actions_.time_message(now.substr(0, kTickTimeLength) + ":00");
  const std::string hour_minute = std::string(hour) + std::string(text.substr(14, 2));
  if (hour_minute == "1200" || hour_minute == "1800") actions_.update_check();
}

void TimedMessages::JudgDataChangeFailed() {
  judg_data_change_due_ = true;
  judg_data_change_failed_ = true;
}

// Shared by the timer's thread and its posted ticks.
struct SecondTimer::State {
  State(std::shared_ptr<MainThread> thread, std::function<void()> task)
      : main_thread(std::move(thread)), tick(std::move(task)) {}

  const std::shared_ptr<MainThread> main_thread;
  const std::function<void()> tick;
  std::mutex mutex;
  std::condition_variable changed;  // enabled, disabled or ending
  bool enabled = false;
  bool ending = false;
  bool tick_queued = false;  // posted and not yet run
};

SecondTimer::SecondTimer(std::shared_ptr<MainThread> main_thread, std::function<void()> tick)
    : state_(std::make_shared<State>(std::move(main_thread), std::move(tick))) {
  thread_ = std::thread([state = state_] {
    using std::chrono::system_clock;
    std::unique_lock lock(state->mutex);
    while (true) {
      state->changed.wait(lock, [&] { return state->enabled || state->ending; });
      if (state->ending) return;
      const system_clock::time_point next_second =
          std::chrono::floor<std::chrono::seconds>(system_clock::now()) + std::chrono::seconds(1);
      const bool interrupted = state->changed.wait_until(
          lock, next_second, [&] { return !state->enabled || state->ending; });
      if (interrupted || state->tick_queued) continue;
      state->tick_queued = true;
      lock.unlock();
      state->main_thread->Post([state] {
        {
          std::lock_guard tick_lock(state->mutex);
          state->tick_queued = false;
          if (!state->enabled || state->ending) return;
        }
        state->tick();
      });
      lock.lock();
    }
  });
}

SecondTimer::~SecondTimer() {
  {
    std::lock_guard lock(state_->mutex);
    state_->ending = true;
  }
  state_->changed.notify_all();
  thread_.join();
}

void SecondTimer::SetEnabled(bool enabled) {
  {
    std::lock_guard lock(state_->mutex);
    state_->enabled = enabled;
  }
  state_->changed.notify_all();
}

bool SecondTimer::Enabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->enabled;
}

}  // namespace qmx::sv
