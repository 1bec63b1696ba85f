/*
 * Finds the test run's database server and opens root connections to it. LoadPrivateMariaDb reads
 * a file of NAME=value lines into a PrivateMariaDb, which ConnectAsRoot then takes. Every failure
 * here is thrown as an exception that carries its reason.
 */
#include "private_mariadb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace qmx::testing {

PrivateMariaDb LoadPrivateMariaDb() {
  const char* path = std::getenv("QMX_TEST_MARIADB");
  if (path == nullptr)
    throw std::runtime_error("QMX_TEST_MARIADB is not set: run the tests through CTest");
  std::ifstream file(path);
  if (!file) throw std::runtime_error(std::string("cannot read ") + path);
  PrivateMariaDb server;
  std::string line;
  while (std::getline(file, line)) {
    // Splits at the first '=', so a password such as "a=b" stays whole. Lines without '=' and
    // unknown names are skipped, and a repeated name keeps its last value.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    if (name == "MYSQL_HOST") server.host = value;
    if (name == "MYSQL_PORT") server.port = static_cast<unsigned>(std::stoul(value));
    if (name == "MYSQL_SOCKET") server.socket = value;
    if (name == "MYSQL_ROOT_PASSWORD") server.root_password = value;
  }
  // Only host and port are required; socket and password may stay empty.
  if (server.host.empty() || server.port == 0)
    throw std::runtime_error(std::string("incomplete ") + path);
  return server;
}

MysqlConnection ConnectAsRoot(const PrivateMariaDb& server) {
  // The handle is owned from the start, so the throws below also close it; mysql_error's text is
  // copied into the exception first.
  MysqlConnection connection(mysql_init(nullptr), mysql_close);
  if (!connection) throw std::runtime_error("mysql_init failed");
  if (mysql_real_connect(connection.get(), server.host.c_str(), "root",
                         server.root_password.c_str(), nullptr, server.port, nullptr,
                         0) == nullptr) {
    throw std::runtime_error(std::string("cannot connect: ") + mysql_error(connection.get()));
  }
  if (mysql_query(connection.get(), "set names euckr") != 0) {
    throw std::runtime_error(std::string("set names: ") + mysql_error(connection.get()));
  }
  return connection;
}

}  // namespace qmx::testing
