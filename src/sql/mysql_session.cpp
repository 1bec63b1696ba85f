#include "sql/mysql_session.h"

#include <mysql.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <mutex>

#include "common/field_list.h"
#include "platform/socket_io.h"
#include "sql/declared_types.h"

namespace qmx {
namespace {

// A worker must not hang on a server that does not answer.
constexpr unsigned kConnectTimeoutSeconds = 10;
// Buffer bytes a value gets before its real length is known; longer values
// (TEXT and BLOB kinds) are fetched again at their length.
constexpr uint64_t kMinValueBytes = 64;
constexpr uint64_t kMaxInitialValueBytes = 4096;

struct StatementCloser {
  void operator()(MYSQL_STMT* stmt) const { mysql_stmt_close(stmt); }
};
using Statement = std::unique_ptr<MYSQL_STMT, StatementCloser>;

struct ResultFreer {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultFreer>;

[[noreturn]] void ThrowConnectionError(MYSQL* mysql) {
  throw MySqlError(mysql_errno(mysql), mysql_error(mysql));
}

[[noreturn]] void ThrowStatementError(MYSQL_STMT* stmt) {
  throw MySqlError(mysql_stmt_errno(stmt), mysql_stmt_error(stmt));
}

// The bound values of a statement's parameters; the binds point into it.
class ParamBinds {
 public:
  explicit ParamBinds(std::span<const SqlParam> params)
      : binds_(params.size()),
        lengths_(params.size()),
        integers_(params.size()),
        reals_(params.size()) {
    for (size_t i = 0; i < params.size(); ++i) Bind(i, params[i]);
  }
  ParamBinds(const ParamBinds&) = delete;
  ParamBinds& operator=(const ParamBinds&) = delete;

  MYSQL_BIND* data() { return binds_.data(); }
  size_t size() const { return binds_.size(); }

 private:
  // Texts are bound as strings with their byte count, so code page 949
  // bytes reach the server unchanged.
  void Bind(size_t i, const SqlParam& param) {
    MYSQL_BIND& bind = binds_[i];
    switch (param.kind()) {
      case SqlParam::Kind::kNull:
        bind.buffer_type = MYSQL_TYPE_NULL;
        break;
      case SqlParam::Kind::kText:
      case SqlParam::Kind::kBytes:
        lengths_[i] = param.text().size();
        bind.buffer_type =
            param.kind() == SqlParam::Kind::kText ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
        bind.buffer = const_cast<char*>(param.text().data());
        bind.buffer_length = lengths_[i];
        bind.length = &lengths_[i];
        break;
      case SqlParam::Kind::kInteger:
        integers_[i] = param.integer();
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &integers_[i];
        break;
      case SqlParam::Kind::kDouble:
        reals_[i] = param.real();
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &reals_[i];
        break;
    }
  }

  // Value-initialised: every MYSQL_BIND starts zeroed, as the library expects.
  std::vector<MYSQL_BIND> binds_;
  std::vector<unsigned long> lengths_;
  std::vector<int64_t> integers_;
  std::vector<double> reals_;
};

// Prepares and executes in one round trip to the server: a request's
// statements each run once, so a separate prepare would only add a wait.
// The server takes surplus values without complaint, so their count is
// checked before anything runs.
Statement PrepareAndExecute(MYSQL* mysql, const SqlText& sql, std::span<const SqlParam> params) {
  if (const size_t expected = CountParameterMarkers(sql); expected != params.size()) {
    throw MySqlError(0, "the statement takes " + std::to_string(expected) + " parameters, not " +
                            std::to_string(params.size()));
  }
  Statement stmt(mysql_stmt_init(mysql));
  if (!stmt) ThrowConnectionError(mysql);
  ParamBinds binds(params);
  unsigned int count = static_cast<unsigned int>(binds.size());
  if (mysql_stmt_attr_set(stmt.get(), STMT_ATTR_PREBIND_PARAMS, &count) != 0 ||
      (count > 0 && mysql_stmt_bind_param(stmt.get(), binds.data()) != 0) ||
      mariadb_stmt_execute_direct(stmt.get(), sql.str().data(), sql.str().size()) != 0) {
    ThrowStatementError(stmt.get());
  }
  return stmt;
}

SqlColumn Describe(const MYSQL_FIELD& field) {
  SqlColumn column;
  column.name.assign(field.name, field.name_length);
  column.mysql_type = field.type;
  column.flags = field.flags;
  column.length = field.length;
  column.charset = field.charsetnr;
  column.decimals = field.decimals;
  const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(field.charsetnr);
  if (charset != nullptr && charset->char_maxlen > 0) column.max_char_bytes = charset->char_maxlen;
  return column;
}

// How a column is fetched: integers and floating-point numbers in their own
// binary form and then written in their shortest exact decimal form (the
// library's own text form of a double may drop digits), everything else in
// the library's text form.
enum class FetchForm { kInteger, kFloat, kDouble, kText };

FetchForm FetchFormOf(int mysql_type) {
  switch (mysql_type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
      return FetchForm::kInteger;
    case MYSQL_TYPE_FLOAT:
      return FetchForm::kFloat;
    case MYSQL_TYPE_DOUBLE:
      return FetchForm::kDouble;
    default:
      return FetchForm::kText;
  }
}

struct ColumnBuffer {
  FetchForm form = FetchForm::kText;
  bool is_unsigned = false;
  std::string bytes;  // kText: the value as fetched
  int64_t integer = 0;
  float single = 0;
  double real = 0;
  std::array<char, 32> number{};  // a number in decimal
  unsigned long length = 0;
  my_bool is_null = 0;
};

// The fetched value of one column as the row hands it on.
std::optional<std::string_view> FetchedValue(MYSQL_STMT* stmt, unsigned index, MYSQL_BIND& bind,
                                             ColumnBuffer& buffer, bool& rebind) {
  if (buffer.is_null) return std::nullopt;
  char* const first = buffer.number.data();
  char* const last = first + buffer.number.size();
  std::to_chars_result written{};
  switch (buffer.form) {
    case FetchForm::kInteger:
      written = buffer.is_unsigned
                    ? std::to_chars(first, last, static_cast<uint64_t>(buffer.integer))
                    : std::to_chars(first, last, buffer.integer);
      break;
    case FetchForm::kFloat:
      written = std::to_chars(first, last, buffer.single);
      break;
    case FetchForm::kDouble:
      written = std::to_chars(first, last, buffer.real);
      break;
    case FetchForm::kText:
      if (buffer.length > buffer.bytes.size()) {
        // Truncated: fetch the whole value into a buffer of its size, and
        // bind that buffer for the rows that follow.
        buffer.bytes.resize(buffer.length);
        MYSQL_BIND whole = bind;
        whole.buffer = buffer.bytes.data();
        whole.buffer_length = buffer.length;
        if (mysql_stmt_fetch_column(stmt, &whole, index, 0) != 0) ThrowStatementError(stmt);
        rebind = true;
      }
      return std::string_view(buffer.bytes.data(), buffer.length);
  }
  return std::string_view(first, written.ptr - first);
}

void FetchRows(MYSQL_STMT* stmt, const std::vector<SqlColumn>& columns, SqlRowSink& sink) {
  std::vector<ColumnBuffer> buffers(columns.size());
  std::vector<MYSQL_BIND> binds(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    buffers[i].form = FetchFormOf(columns[i].mysql_type);
    buffers[i].is_unsigned = (columns[i].flags & UNSIGNED_FLAG) != 0;
    if (buffers[i].form == FetchForm::kText) {
      buffers[i].bytes.resize(std::clamp(columns[i].length, kMinValueBytes, kMaxInitialValueBytes));
    }
  }
  const auto bind_buffers = [&] {
    for (size_t i = 0; i < columns.size(); ++i) {
      ColumnBuffer& buffer = buffers[i];
      MYSQL_BIND& bind = binds[i];
      bind.length = &buffer.length;
      bind.is_null = &buffer.is_null;
      bind.is_unsigned = buffer.is_unsigned;
      switch (buffer.form) {
        case FetchForm::kInteger:
          bind.buffer_type = MYSQL_TYPE_LONGLONG;
          bind.buffer = &buffer.integer;
          break;
        case FetchForm::kFloat:
          bind.buffer_type = MYSQL_TYPE_FLOAT;
          bind.buffer = &buffer.single;
          break;
        case FetchForm::kDouble:
          bind.buffer_type = MYSQL_TYPE_DOUBLE;
          bind.buffer = &buffer.real;
          break;
        case FetchForm::kText:
          bind.buffer_type = MYSQL_TYPE_STRING;
          bind.buffer = buffer.bytes.data();
          bind.buffer_length = buffer.bytes.size();
          break;
      }
    }
    if (mysql_stmt_bind_result(stmt, binds.data()) != 0) ThrowStatementError(stmt);
  };
  bind_buffers();

  std::vector<std::optional<std::string_view>> row(columns.size());
  for (;;) {
    const int status = mysql_stmt_fetch(stmt);
    if (status == MYSQL_NO_DATA) return;
    if (status != 0 && status != MYSQL_DATA_TRUNCATED) ThrowStatementError(stmt);
    bool rebind = false;
    for (size_t i = 0; i < columns.size(); ++i) {
      row[i] = FetchedValue(stmt, static_cast<unsigned>(i), binds[i], buffers[i], rebind);
    }
    sink.Row(row);
    if (rebind) bind_buffers();
  }
}

}  // namespace

void InitMySqlLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (mysql_library_init(0, nullptr, nullptr) != 0) {
      throw MySqlError(0, "the MySQL client library cannot be initialised");
    }
  });
}

MySqlSession::~MySqlSession() {
  Disconnect();
}

void MySqlSession::Connect(const MySqlTarget& target) {
  Disconnect();
  // An empty host would make the library connect to this machine's server.
  if (target.host.empty()) throw MySqlError(0, "no MySQL server address is set");
  InitMySqlLibrary();
  std::unique_ptr<MYSQL, decltype(&mysql_close)> mysql(mysql_init(nullptr), mysql_close);
  if (!mysql) throw MySqlError(0, "out of memory for a MySQL connection");

  const bool local = EqualsIgnoreAsciiCase(target.host, "localhost");
  const unsigned timeout = kConnectTimeoutSeconds;
  const unsigned protocol = local ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
  mysql_options(mysql.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_options(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
  // Also the library's own idea of the character set, which escaping uses.
  mysql_options(mysql.get(), MYSQL_SET_CHARSET_NAME, "euckr");

  const char* host = local ? "localhost" : target.host.c_str();
  const char* socket = local && !target.socket.empty() ? target.socket.c_str() : nullptr;
  const char* database = target.database.empty() ? nullptr : target.database.c_str();
  if (mysql_real_connect(mysql.get(), host, target.user.c_str(), target.password.c_str(), database,
                         local ? 0 : target.port, socket, 0) == nullptr) {
    ThrowConnectionError(mysql.get());
  }
  mysql_ = mysql.release();
  target_ = target;
  server_ = local ? "socket " + target.socket : target.host + ":" + std::to_string(target.port);
  SetNames();
}

void MySqlSession::Reset() {
  MYSQL* mysql = Handle();
  if (mysql_reset_connection(mysql) != 0) {
    const MySqlError error(mysql_errno(mysql), mysql_error(mysql));
    Disconnect();
    throw error;
  }
  SetNames();
}

bool MySqlSession::LooksAlive() const {
  if (mysql_ == nullptr) return false;
  // Between requests the server sends nothing; anything readable is its end.
  return !platform::HasPendingInput(static_cast<int>(mysql_get_socket(mysql_)));
}

void MySqlSession::SetNames() {
  try {
    Execute("set names euckr");
  } catch (...) {
    Disconnect();
    throw;
  }
}

void MySqlSession::Disconnect() {
  if (mysql_ != nullptr) mysql_close(mysql_);
  mysql_ = nullptr;
  target_ = {};
  server_.clear();
}

MYSQL* MySqlSession::Handle() const {
  if (mysql_ == nullptr) throw MySqlError(0, "the MySQL session is not open");
  return mysql_;
}

namespace {

struct InjectedFailure {
  uint64_t statements_left = 0;  // 0: none armed
  bool failed = false;
};
thread_local InjectedFailure injected_failure;

// Raises the armed failure when its statement has come.
void CountStatement() {
  InjectedFailure& armed = injected_failure;
  if (armed.statements_left == 0 || --armed.statements_left > 0) return;
  armed.failed = true;
  throw MySqlError(0, "statement failed for a test");
}

}  // namespace

void MySqlSession::FailNthStatementForTesting(uint64_t n) {
  injected_failure = InjectedFailure{n, false};
}

bool MySqlSession::StatementFailedForTesting() {
  return injected_failure.failed;
}

uint64_t MySqlSession::Execute(const SqlText& sql, std::span<const SqlParam> params) {
  MYSQL* mysql = Handle();
  CountStatement();
  if (!params.empty()) {
    return mysql_stmt_affected_rows(PrepareAndExecute(mysql, sql, params).get());
  }
  if (mysql_real_query(mysql, sql.str().data(), sql.str().size()) != 0) ThrowConnectionError(mysql);
  // Rows that a statement returns after all are read and dropped.
  const ResultHandle rows(mysql_store_result(mysql));
  if (rows) return 0;
  if (mysql_field_count(mysql) != 0) ThrowConnectionError(mysql);
  return mysql_affected_rows(mysql);
}

void MySqlSession::Query(const SqlText& sql, std::span<const SqlParam> params, SqlRowSink& sink) {
  MYSQL* mysql = Handle();
  CountStatement();
  // Prepared even without parameters: numbers come back in binary form and
  // are written exactly.
  Statement stmt = PrepareAndExecute(mysql, sql, params);
  std::vector<SqlColumn> columns;
  if (const ResultHandle metadata{mysql_stmt_result_metadata(stmt.get())}) {
    const unsigned count = mysql_num_fields(metadata.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(metadata.get());
    bool rows_stored = false;
    for (unsigned i = 0; i < count; ++i) {
      SqlColumn& column = columns.emplace_back(Describe(fields[i]));
      if ((fields[i].flags & (ENUM_FLAG | SET_FLAG)) == 0) continue;
      const std::string database(fields[i].db, fields[i].db_length);
      const std::string table(fields[i].org_table, fields[i].org_table_length);
      // The catalogue is asked on this session: the rows still on their way
      // are taken in first.
      if (!rows_stored && !database.empty() && !table.empty() &&
          !DeclaredTypes().Find(DeclaredTypesKey(database, table))) {
        if (mysql_stmt_store_result(stmt.get()) != 0) ThrowStatementError(stmt.get());
        rows_stored = true;
      }
      column.column_type = DeclaredEnumType(
          database, table, std::string(fields[i].org_name, fields[i].org_name_length));
    }
  }
  sink.Columns(columns);
  if (!columns.empty()) FetchRows(stmt.get(), columns, sink);
}

SqlResult MySqlSession::Query(const SqlText& sql, std::span<const SqlParam> params) {
  SqlResult result;
  SqlResultCollector collector(result);
  Query(sql, params, collector);
  return result;
}

SqlText MySqlSession::QuoteLiteral(std::string_view text) const {
  std::string escaped(text.size() * 2 + 1, '\0');
  const unsigned long length =
      mysql_real_escape_string(Handle(), escaped.data(), text.data(), text.size());
  escaped.resize(length);
  return SqlText("'" + escaped + "'");
}

// The same names on another server are another table.
std::string MySqlSession::DeclaredTypesKey(const std::string& database,
                                           const std::string& table) const {
  return server_ + '\n' + database + '\n' + table;
}

std::string MySqlSession::DeclaredEnumType(const std::string& database, const std::string& table,
                                           const std::string& column) {
  if (database.empty() || table.empty()) return {};
  const std::string key = DeclaredTypesKey(database, table);
  std::optional<DeclaredColumnTypes> types = DeclaredTypes().Find(key);
  if (!types) {
    const SqlParam params[] = {SqlParam::Text(database), SqlParam::Text(table)};
    const SqlResult declared = Query(
        "select column_name, column_type from information_schema.columns"
        " where table_schema = ? and table_name = ? and data_type in ('enum', 'set')",
        params);
    types.emplace();
    for (const auto& row : declared.rows)
      types->emplace_back(row[0].value_or(""), row[1].value_or(""));
    DeclaredTypes().Store(key, *types);
  }
  for (const auto& [name, type] : *types) {
    if (EqualsIgnoreAsciiCase(name, column)) return type;
  }
  return {};
}

}  // namespace qmx
