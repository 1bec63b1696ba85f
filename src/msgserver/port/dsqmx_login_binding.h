// The login binding against the running database server: it asks DsQMX's
// window how long ago the id last logged in from the address there.
#pragma once

#include <chrono>
#include <string_view>

#include "msgserver/port/login_binding.h"
#include "platform/window_endpoint.h"

namespace qmx::sv {

class DsQmxLoginBinding : public LoginBinding {
 public:
  // A login waits at most this long for the database server's answer.
  static constexpr std::chrono::milliseconds kQueryTimeout{2000};

  // `hours`: the message_login_hours setting; 0 takes every login on trust.
  DsQmxLoginBinding(platform::WindowHandle dsqmx, int hours) : dsqmx_(dsqmx), hours_(hours) {}

  // Refuses when the database server does not answer in time.
  bool Allows(std::string_view user_id, std::string_view peer_ip) override;

 private:
  platform::WindowHandle dsqmx_;
  int hours_;
};

}  // namespace qmx::sv
