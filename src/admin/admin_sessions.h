// The administration tool's two connections, each opened on first use with
// an account of the settings file: the central registry (the central account;
// the registry tables it lacks are created then) and the office database (the
// local account).
#pragma once

#include <string>
#include <vector>

#include "common/server_settings.h"
#include "sql/mysql_session.h"

namespace qmx {

class AdminSessions {
 public:
  AdminSessions(ServerSettings settings, std::string office_database);

  // AdminError (unreachable) when the server cannot be reached or refuses
  // the account.
  MySqlSession& Central();
  // The same; AdminError (refused) when the office database has no user
  // directory yet.
  MySqlSession& Office();

  const ServerSettings& Settings() const { return settings_; }
  const std::string& OfficeDatabase() const { return office_database_; }
  // The registry tables created when the central connection opened.
  const std::vector<std::string>& CreatedTables() const { return created_tables_; }

 private:
  ServerSettings settings_;
  std::string office_database_;
  MySqlSession central_;
  MySqlSession office_;
  std::vector<std::string> created_tables_;
};

}  // namespace qmx
