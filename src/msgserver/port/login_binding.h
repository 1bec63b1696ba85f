// Binds a message-port login to a database login: the message port takes a
// user id on trust, so it accepts an id only from an address from which the
// database server recently answered that id's login with "LogOn".
#pragma once

#include <string_view>

namespace qmx::sv {

class LoginBinding {
 public:
  virtual ~LoginBinding() = default;
  // True when `user_id` may log in from `peer_ip` (connection threads).
  virtual bool Allows(std::string_view user_id, std::string_view peer_ip) = 0;
};

// Takes every login on trust: for a message server run without DsQMX, as the
// window tests do.
class TrustingLoginBinding : public LoginBinding {
 public:
  bool Allows(std::string_view, std::string_view) override { return true; }
};

}  // namespace qmx::sv
