// TRequest: the message server's one request handler. Client commands arrive
// on the connection threads and are looked up by name in one table
// (LogIn, adLogIn, LogOut, ...; ASCII case ignored); the database server's
// replies to its own requests arrive on the main thread (TpaReq).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgserver/client_list.h"
#include "msgserver/db_link.h"
#include "msgserver/login_binding.h"
#include "msgserver/pa_req.h"
#include "msgserver/server_state.h"
#include "msgserver/user_directory.h"

namespace qmx::sv {

struct RequestContext {
  ServerStateCell& state;
  ClientList& clients;
  TUserDataList& directory;
  DbLink& db;
  LoginBinding& binding;
  // DbCreate: the office database now exists (LocalDB, ServerState, DbState).
  std::function<void()> database_created;
};

// The command of the answer to a login that the login binding does not allow.
inline constexpr std::string_view kLogInRefused = "LogInRefused";

class TRequest : public TpaReq, public std::enable_shared_from_this<TRequest> {
 public:
  explicit TRequest(RequestContext context);

  // One line received from `client` (connection thread): dispatched when it
  // begins and ends with "?" and its command has a handler, else dropped.
  void HandleLine(std::string_view line, const std::shared_ptr<TClient>& client);

  // ServerStop to every connection, each with its own UserId.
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
  // A client command's handler: the whole line as received and its sender.
  using Command = void (TRequest::*)(std::string_view line, const std::shared_ptr<TClient>& client);
  struct CommandEntry {
    std::string_view name;
    Command handle;
  };
  static const CommandEntry kCommands[];

  // Logins (request_logins.cpp).
  void rq_LogIn(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_adLogIn(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_LogOut(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_LogClosed(std::string_view line, const std::shared_ptr<TClient>& client);
  // Refuses a login when `state` is not among `accepted` or the binding
  // does not allow it; true when it did.
  bool RefuseLogin(const std::shared_ptr<TClient>& client, std::string_view id,
                   std::string_view state, std::initializer_list<std::string_view> accepted);
  // `refreshed`: the other users also receive their own directory texts.
  void Announce(const std::shared_ptr<TClient>& client, const std::string& id,
                const std::string& directory_text, bool refreshed);
  void Leave(const std::shared_ptr<TClient>& client, std::string_view command);

  // Chats and notes (request_chats.cpp).
  void rq_GroupChat(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_WhisperChat(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_PrivateChat(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_newNote(std::string_view line, const std::shared_ptr<TClient>& client);

  // The database and the warnings (request_warnings.cpp).
  void rq_DbCreate(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_UnSaved(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_ErrorDbCommand(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_ErrorCommand(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_getFullMessage(std::string_view line, const std::shared_ptr<TClient>& client);

  // Sends `notice` to every connection whose UserId is among `recipients`.
  void SendToRecipients(const std::vector<std::string>& recipients, const MessageParts& notice);
  // Sends `notice` to the first connection whose UserId is `id` exactly.
  void SendToFirst(std::string_view id, const MessageParts& notice);
  // Sends `notice` to `client` alone.
  void Answer(const std::shared_ptr<TClient>& client, const MessageParts& notice);

  RequestContext context_;
};

}  // namespace qmx::sv
