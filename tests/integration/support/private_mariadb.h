// Access to the private MariaDB server that the test run starts (see
// scripts/mariadb-private.sh): where it listens and its root password.
#pragma once

#include <mysql.h>

#include <memory>
#include <string>

namespace qmx::testing {

struct PrivateMariaDb {
  std::string host;
  unsigned port = 0;
  std::string socket;
  std::string root_password;
};

// Reads the server description named by the environment variable
// QMX_TEST_MARIADB; fails the calling test when it is missing.
PrivateMariaDb LoadPrivateMariaDb();

using MysqlConnection = std::unique_ptr<MYSQL, void (*)(MYSQL*)>;

// A root session over TCP, "set names euckr" already run.
MysqlConnection ConnectAsRoot(const PrivateMariaDb& server);

}  // namespace qmx::testing
