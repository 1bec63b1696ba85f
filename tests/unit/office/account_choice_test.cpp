/*
 * Checks how ChooseMySqlTarget picks the MySQL server, account and database from the settings and
 * the values of a request. User root is looked at first, then host WAN, and whatever remains gets
 * the local account. A single table of cases covers this order, and each resulting target is
 * compared field by field.
 */
#include "office/account_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace qmx {
namespace {

// The local and central values all differ, so a field taken from the wrong account shows up. The
// mixed case of LocalHost shows that the host is passed on unchanged.
ServerSettings Settings() {
  ServerSettings settings;
  settings.mysql_host = "LocalHost";
  settings.mysql_port = 3307;
  settings.mysql_socket = "/run/mysqld/test.sock";
  settings.local_user = "opQMB";
  settings.local_password = "local-secret";
  settings.central_host = "central.example";
  settings.central_port = 3308;
  settings.central_socket = "/run/central.sock";
  settings.central_user = "ovrkq";
  settings.central_password = "central-secret";
  return settings;
}

// Root and the local account reach the same server, so only user, password and database vary
// between their cases.
MySqlTarget Local(std::string user, std::string password, std::string database) {
  return {"LocalHost",        3307, "/run/mysqld/test.sock", std::move(user), std::move(password),
          std::move(database)};
}

// The central target has a fixed database: test is expected even when the request names office or
// asks for no database.
const MySqlTarget kCentral = {"central.example", 3308,  "/run/central.sock", "ovrkq",
                              "central-secret",  "test"};

struct ChoiceCase {
  std::string label;
  std::string host, db_name, mysql_user, password;
  DatabaseChoice database;
  MySqlTarget expected;
};

TEST(AccountChoice, RootThenCentralThenLocal) {
  // An empty DbName stays empty for root but becomes dataqmb for the local account. With kNone
  // both get an empty database, even when office is given. The password of a request counts only
  // with root; the local case given pw still expects local-secret.
  const std::vector<ChoiceCase> cases = {
      {"root", "", "office", "root", "rootpw", DatabaseChoice::kRequested,
       Local("root", "rootpw", "office")},
      {"root wins over WAN", "WAN", "office", "root", "rootpw", DatabaseChoice::kRequested,
       Local("root", "rootpw", "office")},
      {"root keeps an empty DbName", "", "", "root", "rootpw", DatabaseChoice::kRequested,
       Local("root", "rootpw", "")},
      {"root selects no database for creation", "", "office", "root", "rootpw",
       DatabaseChoice::kNone, Local("root", "rootpw", "")},
      {"central", "WAN", "office", "someone", "pw", DatabaseChoice::kRequested, kCentral},
      {"central for creation too", "WAN", "office", "", "", DatabaseChoice::kNone, kCentral},
      {"local", "", "office", "", "pw", DatabaseChoice::kRequested,
       Local("opQMB", "local-secret", "office")},
      {"local default database", "", "", "", "", DatabaseChoice::kRequested,
       Local("opQMB", "local-secret", "dataqmb")},
      {"local creation", "", "office", "", "", DatabaseChoice::kNone,
       Local("opQMB", "local-secret", "")},
      {"exact words only: Root", "", "office", "Root", "pw", DatabaseChoice::kRequested,
       Local("opQMB", "local-secret", "office")},
      {"exact words only: wan", "wan", "office", "", "", DatabaseChoice::kRequested,
       Local("opQMB", "local-secret", "office")},
  };
  for (const ChoiceCase& c : cases) {
    const MySqlTarget target =
        ChooseMySqlTarget(Settings(), c.host, c.db_name, c.mysql_user, c.password, c.database);
    EXPECT_EQ(target.host, c.expected.host) << c.label;
    EXPECT_EQ(target.port, c.expected.port) << c.label;
    EXPECT_EQ(target.socket, c.expected.socket) << c.label;
    EXPECT_EQ(target.user, c.expected.user) << c.label;
    EXPECT_EQ(target.password, c.expected.password) << c.label;
    EXPECT_EQ(target.database, c.expected.database) << c.label;
  }
}

}  // namespace
}  // namespace qmx
