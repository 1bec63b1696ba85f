// The one-second timer (Timer1) and what hangs on it: the five-minute
// getTimeMessage with its digit memory, the nightly JudgDataChange and the
// noon and 18:00 update checks. The tick takes the time as a text, so tests
// drive it with any clock.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/main_thread.h"

namespace qmx::sv {

// "YYYY-MM-DD HH:NN" of the local time `when`.
std::string FormatTickTime(std::chrono::system_clock::time_point when);

class TimedMessages {
 public:
  struct Actions {
    std::function<bool()> db_ready;                        // DbState is ready
    std::function<void()> judg_data_change;                // send JudgDataChange
    std::function<void(const std::string&)> time_message;  // send getTimeMessage with scTime
    std::function<void()> update_check;                    // the twice-daily check
  };
  explicit TimedMessages(Actions actions);

  // One tick at `now` ("YYYY-MM-DD HH:NN"); main thread.
  void Tick(const std::string& now);

  // The last JudgDataChange failed: the next five-minute mark within the
  // hour 01 sends it again. Main thread.
  void JudgDataChangeFailed();

 private:
  Actions actions_;
  std::string last_five_minute_digit_;
  // JudgDataChange is due at the next tick of the hour 01.
  bool judg_data_change_due_ = true;
  // The last one failed: the next goes out at a five-minute mark.
  bool judg_data_change_failed_ = false;
};

// Calls `tick` on the main thread at each new second of the clock while
// enabled; a disabled timer waits without waking. A tick not yet run when
// the next second comes is not queued twice, and none runs after the timer
// was disabled or destroyed (when that happens on the main thread).
class SecondTimer {
 public:
  SecondTimer(std::shared_ptr<MainThread> main_thread, std::function<void()> tick);
  ~SecondTimer();
  SecondTimer(const SecondTimer&) = delete;
  SecondTimer& operator=(const SecondTimer&) = delete;

  void SetEnabled(bool enabled);
  bool Enabled() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace qmx::sv
