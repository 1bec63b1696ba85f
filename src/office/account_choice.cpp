/*
 * Turns a request's connection fields and the server settings into one filled MySqlTarget. Each
 * branch returns as soon as it matches, so their order decides when a request fits two of them.
 * Nothing here connects or checks that the account exists.
 */
#include "office/account_choice.h"

namespace qmx {
namespace {

constexpr std::string_view kRootUser = "root";
constexpr std::string_view kCentralHost = "WAN";
constexpr std::string_view kCentralDatabase = "test";
constexpr std::string_view kDefaultDatabase = "dataqmb";

MySqlTarget LocalServer(const ServerSettings& settings) {
  MySqlTarget target;
  target.host = settings.mysql_host;
  target.port = static_cast<unsigned>(settings.mysql_port);
  target.socket = settings.mysql_socket;
  return target;
}

}  // namespace

MySqlTarget ChooseMySqlTarget(const ServerSettings& settings, const std::string& host,
                              const std::string& db_name, const std::string& mysql_user,
                              const std::string& password, DatabaseChoice database) {
  const bool requested = database == DatabaseChoice::kRequested;
  // Tested before Host: a request with user "root" and Host "WAN" still gets the local server.
  if (mysql_user == kRootUser) {
    MySqlTarget target = LocalServer(settings);
    target.user = kRootUser;
    target.password = password;
    if (requested) target.database = db_name;
    return target;
  }
  if (host == kCentralHost) {
    MySqlTarget target;
    target.host = settings.central_host;
    target.port = static_cast<unsigned>(settings.central_port);
    target.socket = settings.central_socket;
    target.user = settings.central_user;
    target.password = settings.central_password;
    // Set whatever `database` says: kNone has no effect in this branch.
    target.database = kCentralDatabase;
    return target;
  }
  MySqlTarget target = LocalServer(settings);
  target.user = settings.local_user;
  target.password = settings.local_password;
  // An empty DbName falls back to the default here, while the root branch passes it on empty.
  if (requested) target.database = db_name.empty() ? std::string(kDefaultDatabase) : db_name;
  return target;
}

}  // namespace qmx
