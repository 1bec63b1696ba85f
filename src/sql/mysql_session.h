// One MySQL session over MariaDB Connector/C: connect with an account, run
// statements whose every outside value is a bound parameter, and read result
// rows with the column descriptions that memory tables need. Texts stay code
// page 949 bytes: the session runs "set names euckr" once connected.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/sql_text.h"
#include "sql/sql_values.h"

struct st_mysql;

namespace qmx {

// A statement or connection the server refused; `code` is the server's error
// number (0 when the client library failed on its own).
struct MySqlError : std::runtime_error {
  MySqlError(unsigned code, const std::string& message) : std::runtime_error(message), code(code) {}
  unsigned code;
};

// Where and as whom a session connects.
struct MySqlTarget {
  std::string host;  // "localhost" in any case: the unix socket; else TCP
  unsigned port = 3306;
  std::string socket;  // empty: the client library's default
  std::string user;
  std::string password;
  std::string database;  // empty: none selected
};

// Initialises the client library once; safe to call from any thread, and
// called by Connect, so a program needs it only to fail early.
void InitMySqlLibrary();

class MySqlSession {
 public:
  MySqlSession() = default;
  ~MySqlSession();
  MySqlSession(const MySqlSession&) = delete;
  MySqlSession& operator=(const MySqlSession&) = delete;

  // Connects and runs "set names euckr"; an open session is closed first. A
  // host "localhost" (any case) connects through the unix socket, any other
  // host over TCP; an unreachable server fails after a connect timeout.
  void Connect(const MySqlTarget& target);
  void Disconnect();
  bool Connected() const { return mysql_ != nullptr; }
  // Where the session connected last; what a pool files it under.
  const MySqlTarget& Target() const { return target_; }

  // Brings a kept session back to the state of a new one: the server drops
  // its variables, temporary tables, prepared statements and open
  // transaction, and "set names euckr" runs again. Throws MySqlError when the
  // session no longer answers (it is then of no further use).
  void Reset();
  // False when the server has closed the session or sent something nobody
  // asked for (a shutdown notice): a look at the socket, no round trip.
  bool LooksAlive() const;

  // Runs a statement that returns no rows; the number of rows it changed.
  uint64_t Execute(const SqlText& sql, std::span<const SqlParam> params = {});
  // Runs a statement that returns rows, handing them to `sink` one by one.
  void Query(const SqlText& sql, std::span<const SqlParam> params, SqlRowSink& sink);
  // The same, collected.
  SqlResult Query(const SqlText& sql, std::span<const SqlParam> params = {});

  // For tests of the operations' failure paths: the `n`th statement (from 1)
  // that the calling thread runs from now on, through any session, fails as
  // one the server refused; 0 disarms. The statements of a connect count.
  static void FailNthStatementForTesting(uint64_t n);
  // True once the statement armed above has failed.
  static bool StatementFailedForTesting();

  // `text` as a quoted string literal for the few statements whose values the
  // server cannot take as parameters (an account's password in CREATE USER).
  // Only for values from the settings, never for request values.
  SqlText QuoteLiteral(std::string_view text) const;

 private:
  // Where the declared types of a table of this server are kept.
  std::string DeclaredTypesKey(const std::string& database, const std::string& table) const;
  // The declared type of an ENUM or SET column, read from the server's
  // catalogue and kept a while for every session; empty when unknown.
  std::string DeclaredEnumType(const std::string& database, const std::string& table,
                               const std::string& column);

  // The session's character set, on connect and after a reset; a failure
  // closes the session.
  void SetNames();
  // The connection, or MySqlError when the session is not connected.
  st_mysql* Handle() const;

  st_mysql* mysql_ = nullptr;
  MySqlTarget target_;
  std::string server_;  // which server the session reached, for the type cache
};

}  // namespace qmx
