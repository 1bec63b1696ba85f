// Which MySQL server, account and database a request's session uses, from
// its connection fields and the server settings. Tested in this order:
//   root     $mySQL$ is exactly "root": the local server, account root, the
//            request's Password;
//   central  Host is exactly "WAN": the central server and account of the
//            settings, database "test";
//   local    otherwise: the local server, the local account of the settings.
#pragma once

#include <string>

#include "common/server_settings.h"
#include "sql/mysql_session.h"

namespace qmx {

// The database of the root and local cases.
enum class DatabaseChoice {
  kRequested,  // root: the request's DbName; local: DbName, or "dataqmb" when empty
  kNone,       // none selected
};

MySqlTarget ChooseMySqlTarget(const ServerSettings& settings, const std::string& host,
                              const std::string& db_name, const std::string& mysql_user,
                              const std::string& password, DatabaseChoice database);

}  // namespace qmx
