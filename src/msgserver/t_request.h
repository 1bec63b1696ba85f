// TRequest: the message server's one request handler. Client commands arrive
// on the connection threads and are looked up by name in one table
// (LogIn, adLogIn, LogOut, ...; ASCII case ignored); the database server's
// replies to its own requests arrive on the main thread (TpaReq).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

class TRequest : public TpaReq, public std::enable_shared_from_this<TRequest> {
 public:
  explicit TRequest(RequestContext context);

  // One line received from `client` (connection thread): dispatched when it
  // begins and ends with "?" and its command has a handler, else dropped.
  void HandleLine(std::string_view line, const std::shared_ptr<TClient>& client);

  // ServerStop to every connection, each with its own UserId.
  void SendServerStop();

  // Replies of DsQMX (main thread).
  void rq_getTimeMessage(const FieldList& data);
  void rq_JudgDataChange(const FieldList& data);

  RequestContext& Context() { return context_; }

 protected:
  bool HandleOwnReply(std::string_view operation, const FieldList& data) override;

 private:
  RequestContext context_;
};

}  // namespace qmx::sv
