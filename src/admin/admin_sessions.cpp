/*
 * Opens the central and the office connection when each is first asked for, so a command that
 * needs one server does not depend on the other. Both accessors choose a target from the settings,
 * connect through one helper that turns failures into an AdminError, and then prepare or check the
 * tables. Later calls return the same session while it is connected.
 */
#include "admin/admin_sessions.h"

#include <utility>

#include "admin/admin_error.h"
#include "admin/registry_tables.h"
#include "office/account_choice.h"

namespace qmx {
namespace {

// Names the target for an error message, leaving out the password. A socket replaces the port:
// "db1:3306" or "localhost (/tmp/my.sock)".
std::string Where(const MySqlTarget& target) {
  const std::string server = target.socket.empty() ? target.host + ":" + std::to_string(target.port)
                                                   : target.host + " (" + target.socket + ")";
  return "database \"" + target.database + "\" on " + server + " as " + target.user;
}

void Open(MySqlSession& session, const MySqlTarget& target, std::string_view what) {
  // Tested before connecting, so that an unset host is reported as a missing setting and not as a
  // network error.
  if (target.host.empty()) {
    throw AdminError(AdminFailure::kUnreachable,
                     "cannot reach the " + std::string(what) + ": its host is not set");
  }
  try {
    session.Connect(target);
  } catch (const MySqlError& error) {
    throw AdminError(AdminFailure::kUnreachable, "cannot reach the " + std::string(what) + " (" +
                                                     Where(target) + "): " + error.what());
  }
}

}  // namespace

AdminSessions::AdminSessions(ServerSettings settings, std::string office_database)
    : settings_(std::move(settings)), office_database_(std::move(office_database)) {}

MySqlSession& AdminSessions::Central() {
  if (!central_.Connected()) {
    const MySqlTarget target =
        ChooseMySqlTarget(settings_, "WAN", "", "", "", DatabaseChoice::kRequested);
    Open(central_, target, "central registry (settings CentralHost, CentralUser, ...)");
    // Runs once per opened connection, before a caller gets the session; the result replaces the
    // list that CreatedTables() returns.
    created_tables_ = CreateMissingRegistryTables(central_);
  }
  return central_;
}

MySqlSession& AdminSessions::Office() {
  if (!office_.Connected()) {
    const MySqlTarget target =
        ChooseMySqlTarget(settings_, "", office_database_, "", "", DatabaseChoice::kRequested);
    Open(office_, target, "office database (settings MySqlHost, LocalUser, ...)");
    const SqlParam table[] = {SqlParam::Text(kDirectoryTable.view())};
    const SqlResult found = office_.Query(
        "select 1 from information_schema.tables where table_schema = database() and "
        "table_name = ?",
        table);
    if (found.rows.empty()) {
      // Without this the session would stay connected, and the next call would skip the check and
      // hand out a database that has no user directory.
      office_.Disconnect();
      throw AdminError(AdminFailure::kRefused,
                       "the office database \"" + office_database_ +
                           "\" has no user directory (tbl_user): create the office database "
                           "first (DBCreate LocalCreate)");
    }
  }
  return office_;
}

}  // namespace qmx
