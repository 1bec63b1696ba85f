// ServerState: whether the message port accepts logins, written by the main
// thread and read by every connection thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace qmx::sv {

// The values of ServerState; the text itself is also the refusal a client
// receives when its login is not accepted.
inline constexpr std::string_view kStateLoading = "Loading";
inline constexpr std::string_view kStateTarvoError = "TarvoError";
inline constexpr std::string_view kStateServerStop = "ServerStop";
inline constexpr std::string_view kStateSvUpdate = "SvUpdate";
// The database states, also DsQMX's third argument (DbState).
inline constexpr std::string_view kStateOk = "OK";
inline constexpr std::string_view kStateDbNone = "DBNone";
inline constexpr std::string_view kStateDbCreateError = "DBCreateError";

// A DbState with which the office database can be asked.
inline bool IsDbStateReady(std::string_view db_state) {
  return db_state != kStateDbCreateError && db_state != kStateDbNone;
}

class ServerStateCell {
 public:
  explicit ServerStateCell(std::string_view initial = kStateLoading) : value_(initial) {}

  std::string Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(std::string_view value) {
    std::lock_guard lock(mutex_);
    value_ = value;
  }
  bool Is(std::string_view value) const {
    std::lock_guard lock(mutex_);
    return value_ == value;
  }

 private:
  mutable std::mutex mutex_;
  std::string value_;
};

}  // namespace qmx::sv
