// The databases that a transfer reads from and writes to, chosen from a host
// field and a database-name field: "WAN" names the central server with its
// account and database "test"; anything else the local server with the
// local account and the named database, "DataQMB" when the name is empty.
#pragma once

#include <string>

#include "common/server_settings.h"
#include "sql/mysql_session.h"

namespace qmx {

MySqlTarget TransferTarget(const ServerSettings& settings, const std::string& host,
                           const std::string& db_name);

}  // namespace qmx
