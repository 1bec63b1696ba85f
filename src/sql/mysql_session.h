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

// A bound parameter: NULL, text bytes, an integer or a floating-point number.
class SqlParam {
 public:
  enum class Kind { kNull, kText, kInteger, kDouble };

  static SqlParam Null() { return SqlParam(Kind::kNull); }
  static SqlParam Text(std::string_view bytes);
  static SqlParam Integer(int64_t value);
  static SqlParam Double(double value);
  // Y/N columns: true binds 'Y', false 'N'.
  static SqlParam YesNo(bool flag) { return Text(flag ? "Y" : "N"); }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  int64_t integer() const { return integer_; }
  double real() const { return double_; }

 private:
  explicit SqlParam(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string text_;
  int64_t integer_ = 0;
  double double_ = 0;
};

// What the server says of one result column.
struct SqlColumn {
  std::string name;
  int mysql_type = 0;           // enum_field_types
  unsigned flags = 0;           // NOT_NULL_FLAG, ENUM_FLAG, BINARY_FLAG, ...
  uint64_t length = 0;          // declared length in bytes
  unsigned charset = 0;         // character set number; 63 is binary
  unsigned max_char_bytes = 1;  // bytes of the widest character of that set
  unsigned decimals = 0;
  // ENUM and SET columns of a table: the declared type as the server shows
  // it, "enum('Y','N')"; empty for other columns and computed ones.
  std::string column_type;
};

// One fetched row: each value in the server's text form (dates
// "YYYY-MM-DD", date-times "YYYY-MM-DD HH:MM:SS", numbers in decimal, blobs
// as their bytes), or nothing for NULL. Valid only during the call it is passed to.
using SqlRow = std::span<const std::optional<std::string_view>>;

// Receives a result as it is fetched, without holding it all twice.
class SqlRowSink {
 public:
  virtual ~SqlRowSink() = default;
  virtual void Columns(const std::vector<SqlColumn>& columns) = 0;
  virtual void Row(SqlRow row) = 0;
};

// A whole result, held in memory, for the small reads of operations.
struct SqlResult {
  std::vector<SqlColumn> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;

  // The index of a column by name, ignoring ASCII case.
  std::optional<size_t> ColumnIndex(std::string_view name) const;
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
  // The declared type of an ENUM or SET column, read from the server's
  // catalogue and kept a while for every session; empty when unknown.
  std::string DeclaredEnumType(const std::string& database, const std::string& table,
                               const std::string& column);

  // The connection, or MySqlError when the session is not connected.
  st_mysql* Handle() const;

  st_mysql* mysql_ = nullptr;
  std::string server_;  // which server the session reached, for the type cache
};

}  // namespace qmx
