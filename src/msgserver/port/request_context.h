// What the message port's command groups work on: the server's state, the
// open connections, the user directory, the link to DsQMX and the login
// binding, all owned by the program and outliving every request.
#pragma once

#include <functional>

#include "msgserver/dblink/db_link.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/login_binding.h"
#include "msgserver/port/user_directory.h"
#include "msgserver/server_state.h"

namespace qmx::sv {

struct RequestContext {
  ServerStateCell& state;
  ClientList& clients;
  TUserDataList& directory;
  DbLink& db;
  LoginBinding& binding;
  // DbCreate: the office database now exists (LocalDB, ServerState, DbState).
  std::function<void()> database_created;
  // Whether the office database is really there, for a DbCreate that only
  // an administrator's login may give (see Reach).
  std::function<bool()> office_database_exists = {};
};

}  // namespace qmx::sv
