// TRequest: the message server's one request handler. Client commands arrive
// on the connection threads and are looked up by name in one table (LogIn,
// adLogIn, LogOut, ...; ASCII case ignored) that hands each to its group:
// logins, chats and warnings. The database server's replies to its own
// requests arrive on the main thread (TpaReq).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/call_stats.h"
#include "msgserver/dblink/pa_req.h"
#include "msgserver/port/chat_commands.h"
#include "msgserver/port/login_commands.h"
#include "msgserver/port/request_context.h"
#include "msgserver/port/warning_commands.h"

namespace qmx::sv {

class TRequest : public TpaReq, public std::enable_shared_from_this<TRequest> {
 public:
  explicit TRequest(RequestContext context);

  // One line received from `client` (connection thread): dispatched when it
  // begins and ends with "?", its command has a handler and the connection
  // may give it (see Reach), else dropped. Returns the name of the command
  // it ran, kUnknownCallName when none.
  std::string_view HandleLine(std::string_view line, const std::shared_ptr<TClient>& client);

  // ServerStop to every connection that hears notices, each with its own
  // UserId; the others are ended.
  void SendServerStop();

  // Ends the login of a user who was not in the directory once the directory
  // has been refreshed for it (main thread, from TNewUser).
  void FinishNewUserLogin(const std::shared_ptr<TClient>& client, const std::string& id);

  // Replies of DsQMX (main thread).
  void rq_getTimeMessage(const FieldList& data);
  void rq_JudgDataChange(const FieldList& data);
  // Also the client command ErrorDb.
  void rq_ErrorDb(const FieldList& data) override;

  RequestContext& Context() { return context_; }

 protected:
  bool HandleOwnReply(std::string_view operation, const FieldList& data) override;

 private:
  // A client command: the whole line as received and its sender.
  using Command = void (*)(TRequest& request, std::string_view line,
                           const std::shared_ptr<TClient>& client);
  struct CommandEntry {
    std::string_view name;
    Command handle;
    // Taken from a connection that has not logged in even when the client
    // list reaches only logged-in ones: the logins themselves.
    bool before_login = false;
  };
  static const CommandEntry kCommands[];

  // The command `method` of the group `group` of this handler.
  template <auto group, auto method>
  static void Run(TRequest& request, std::string_view line,
                  const std::shared_ptr<TClient>& client) {
    ((request.*group).*method)(line, client);
  }
  static void RunError(TRequest& request, std::string_view line,
                       const std::shared_ptr<TClient>& client);

  RequestContext context_;
  LoginCommands logins_;
  ChatCommands chats_;
  WarningCommands warnings_;
};

}  // namespace qmx::sv
