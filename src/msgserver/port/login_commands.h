// The message port's logins: LogIn and adLogIn, each refused unless the
// server's state and the login binding allow it, and LogOut and LogClosed.
// A user not yet in the directory waits for DsQMX's directory first.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "msgserver/port/request_context.h"

namespace qmx::sv {

// The command of the answer to a login that the login binding does not allow.
inline constexpr std::string_view kLogInRefused = "LogInRefused";

class LoginCommands {
 public:
  // Asks DsQMX for the directory of a user it does not know yet; the login
  // ends in FinishNewUserLogin once the directory has been refreshed.
  using AskDirectory =
      std::function<void(const std::shared_ptr<TClient>& client, const std::string& id)>;

  LoginCommands(RequestContext& context, AskDirectory ask_directory);

  void rq_LogIn(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_adLogIn(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_LogOut(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_LogClosed(std::string_view line, const std::shared_ptr<TClient>& client);

  // Ends the login of a user who was not in the directory (main thread).
  void FinishNewUserLogin(const std::shared_ptr<TClient>& client, const std::string& id);

 private:
  // Refuses a login when `state` is not among `accepted` or the binding
  // does not allow it; true when it did.
  bool RefuseLogin(const std::shared_ptr<TClient>& client, std::string_view id,
                   std::string_view state, std::initializer_list<std::string_view> accepted);
  // `refreshed`: the other users also receive their own directory texts.
  void Announce(const std::shared_ptr<TClient>& client, const std::string& id,
                const std::string& directory_text, bool refreshed);
  void Leave(const std::shared_ptr<TClient>& client, std::string_view command);

  RequestContext& context_;
  AskDirectory ask_directory_;
};

}  // namespace qmx::sv
