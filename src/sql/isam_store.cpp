/*
 * Runs SQL on one SQLite connection and hands the rows to a sink in the shape MySQL rows have.
 * Query and Execute both go through Prepare, which compiles the text and binds the parameters, and
 * then step the statement until SQLite reports it done; any other end is thrown as IsamError.
 * Query describes the columns once, after the first step, and these descriptions steer how ValueOf
 * renders a value. IsamTransaction sends its begin, commit and rollback through Execute.
 */
#include "sql/isam_store.h"

#include <fcntl.h>
#include <mysql.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "sql/column_types.h"

namespace qmx {
namespace {

std::string ToUtf8(std::string_view cp949) {
  try {
    return Cp949ToUtf8(cp949);
  } catch (const CodePageError&) {
    throw IsamError("a text parameter is not code page 949");
  }
}

std::string ToCp949(std::string_view utf8, std::string_view what) {
  try {
    return Utf8ToCp949(utf8);
  } catch (const CodePageError&) {
    throw IsamError("a text of " + std::string(what) + " has no code page 949 form");
  }
}

constexpr int kBusyWaitMs = 5000;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The MySQL column that a declared type stands for.
struct DeclaredKind {
  std::string_view name;
  int mysql_type;
  bool binary;
};

// Matched by the whole word, so INT does not catch INTEGER and the order is free. TEXT and BLOB
// share a MySQL type and differ in the charset that `binary` selects.
constexpr DeclaredKind kDeclaredKinds[] = {
    {"VARCHAR", MYSQL_TYPE_VAR_STRING, false}, {"CHAR", MYSQL_TYPE_STRING, false},
    {"TEXT", MYSQL_TYPE_BLOB, false},          {"BLOB", MYSQL_TYPE_BLOB, true},
    {"TINYINT", MYSQL_TYPE_TINY, false},       {"SMALLINT", MYSQL_TYPE_SHORT, false},
    {"INT", MYSQL_TYPE_LONG, false},           {"INTEGER", MYSQL_TYPE_LONG, false},
    {"BIGINT", MYSQL_TYPE_LONGLONG, false},    {"REAL", MYSQL_TYPE_DOUBLE, false},
    {"FLOAT", MYSQL_TYPE_DOUBLE, false},       {"DOUBLE", MYSQL_TYPE_DOUBLE, false},
    {"DATE", MYSQL_TYPE_DATE, false},          {"TIME", MYSQL_TYPE_TIME, false},
    {"DATETIME", MYSQL_TYPE_DATETIME, false},  {"TIMESTAMP", MYSQL_TYPE_DATETIME, false},
};

bool IsBoolean(std::string_view word) {
  return EqualsIgnoreAsciiCase(word, "BOOLEAN") || EqualsIgnoreAsciiCase(word, "BOOL");
}

// A column of a declared type, e.g. "VARCHAR(40)"; one of an unknown type
// gets type NULL, which memory tables leave out.
SqlColumn FromDeclaredType(std::string name, std::string_view declared) {
  SqlColumn column;
  column.name = std::move(name);
  column.mysql_type = MYSQL_TYPE_NULL;
  const size_t open = declared.find('(');
  // The word ends at the first space or parenthesis: "VARCHAR(40)" and "VARCHAR (40)" both give
  // VARCHAR, and a text with neither is taken whole.
  const std::string_view word = declared.substr(0, declared.find_first_of(" ("));
  if (IsBoolean(word)) {
    column.mysql_type = MYSQL_TYPE_STRING;
    column.flags = ENUM_FLAG;
    column.column_type = kYesNoColumnType;
    column.length = 1;
    return column;
  }
  for (const DeclaredKind& kind : kDeclaredKinds) {
    if (!EqualsIgnoreAsciiCase(word, kind.name)) continue;
    column.mysql_type = kind.mysql_type;
    column.charset = kind.binary ? kBinaryCharset : 0;
    const bool sized =
        kind.mysql_type == MYSQL_TYPE_VAR_STRING || kind.mysql_type == MYSQL_TYPE_STRING;
    if (sized) {
      uint64_t length = 0;
      const std::string_view digits =
          open == std::string_view::npos ? "" : declared.substr(open + 1);
      // For "VARCHAR(40)" the digits are "40)": length becomes 40 and `stop` rests on the closing
      // parenthesis. A plain "VARCHAR" leaves nothing to parse, and "CHAR(10,2)" stops at the
      // comma; both fall back to the unsized type.
      const auto [stop, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), length);
      // Without a length it holds texts of any size.
      if (error != std::errc() || stop == digits.data() + digits.size() || *stop != ')') {
        column.mysql_type = MYSQL_TYPE_BLOB;
      } else {
        column.length = length;
      }
    }
    return column;
  }
  return column;
}

// A column without a declared type takes the kind of its first value.
SqlColumn FromValueKind(std::string name, int storage_class) {
  // NULL falls under the default, so an expression that is null in the first row, or a query
  // without rows, is described as TEXT.
  switch (storage_class) {
    case SQLITE_INTEGER:
      return FromDeclaredType(std::move(name), "BIGINT");
    case SQLITE_FLOAT:
      return FromDeclaredType(std::move(name), "DOUBLE");
    case SQLITE_BLOB:
      return FromDeclaredType(std::move(name), "BLOB");
    default:
      return FromDeclaredType(std::move(name), "TEXT");
  }
}

// Binds `params`; the UTF-8 forms of texts are kept in `texts` until the
// statement has run.
void Bind(sqlite3* db, sqlite3_stmt* stmt, std::span<const SqlParam> params,
          std::vector<std::string>& texts) {
  // SQLite would run with NULL for a parameter left unbound, so a wrong count is refused before
  // the first step.
  const int expected = sqlite3_bind_parameter_count(stmt);
  if (static_cast<size_t>(expected) != params.size()) {
    throw IsamError("the statement takes " + std::to_string(expected) + " parameters, not " +
                    std::to_string(params.size()));
  }
  // SQLITE_STATIC makes SQLite keep pointers instead of copies. Without the reserve a growing
  // vector would move its strings, and a short string holds its bytes inside the object, so
  // pointers bound earlier would dangle.
  texts.reserve(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const SqlParam& param = params[i];
    int status = SQLITE_OK;
    switch (param.kind()) {
      case SqlParam::Kind::kNull:
        status = sqlite3_bind_null(stmt, index);
        break;
      case SqlParam::Kind::kText: {
        const std::string& utf8 = texts.emplace_back(ToUtf8(param.text()));
        status =
            sqlite3_bind_text64(stmt, index, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
      }
      case SqlParam::Kind::kBytes:
        status = sqlite3_bind_blob64(stmt, index, param.text().data(), param.text().size(),
                                     SQLITE_STATIC);
        break;
      case SqlParam::Kind::kInteger:
        status = sqlite3_bind_int64(stmt, index, param.integer());
        break;
      case SqlParam::Kind::kDouble:
        status = sqlite3_bind_double(stmt, index, param.real());
        break;
    }
    if (status != SQLITE_OK) throw IsamError(sqlite3_errmsg(db));
  }
}

// The value of column `index` of the current row in the server's text form;
// `held` keeps a number's digits or a text's code page 949 form.
std::optional<std::string_view> ValueOf(sqlite3_stmt* stmt, int index, const SqlColumn& column,
                                        std::string& held) {
  // Chosen by the value's own storage class, since SQLite lets a row hold another kind than the
  // column declares.
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER: {
      const sqlite3_int64 value = sqlite3_column_int64(stmt, index);
      if (column.column_type == kYesNoColumnType) return value != 0 ? "Y" : "N";
      held = std::to_string(value);
      return held;
    }
    case SQLITE_FLOAT: {
      // The shortest form that reads back to the same double needs at most 24 characters, so 32
      // suffice; 2.0 becomes "2".
      std::array<char, 32> number;
      const auto written = std::to_chars(number.data(), number.data() + number.size(),
                                         sqlite3_column_double(stmt, index));
      held.assign(number.data(), written.ptr);
      return held;
    }
    case SQLITE_TEXT: {
      // The text is fetched before its byte count: this call may convert the value, and the count
      // must be that of the UTF-8 form.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      held = ToCp949(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, index))),
                     column.name);
      return held;
    }
    default: {
      // These bytes stay in SQLite's memory and are valid only until the next step. An empty blob
      // comes as a null pointer with size 0, which still gives an empty value, not a missing one.
      const void* bytes = sqlite3_column_blob(stmt, index);
      const int size = sqlite3_column_bytes(stmt, index);
      return std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size));
    }
  }
}

// Keeps the bound texts alive as long as the statement. A move leaves the bound pointers valid:
// the vector hands over its storage, so the strings stay at the addresses SQLite holds.
struct Prepared {
  Statement stmt;
  std::vector<std::string> texts;  // the bound texts' UTF-8 forms
};

Prepared Prepare(sqlite3* db, const SqlText& sql, std::span<const SqlParam> params) {
  const std::string& text = sql.str();
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &prepared, nullptr) !=
      SQLITE_OK) {
    throw IsamError(sqlite3_errmsg(db));
  }
  Prepared statement{Statement(prepared), {}};
  // Empty text or a lone comment compiles without error to a null statement.
  if (!statement.stmt) throw IsamError("no statement in the text");
  Bind(db, statement.stmt.get(), params, statement.texts);
  return statement;
}

// A new store file, made before SQLite opens it so that it is never readable
// by other accounts, not even for a moment. An existing one is kept unless
// `must_be_new`.
void CreateOwnerOnly(const std::filesystem::path& file, bool must_be_new) {
  // With O_EXCL the call either makes a new file with mode 0600 or fails with EEXIST and leaves
  // the existing one untouched. SQLite takes a zero-length file as an empty database.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno != EEXIST || must_be_new) {
    throw IsamError("cannot create " + file.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

IsamStore::IsamStore(const std::filesystem::path& file, IsamOpen mode) : path_(file) {
  if (mode != IsamOpen::kExisting) CreateOwnerOnly(path_, mode == IsamOpen::kNew);
  // Without SQLITE_OPEN_CREATE a missing file is an error, which is what kExisting relies on.
  const int status = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (status != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close. A failed open usually
    // still returns a handle, and the destructor does not run when a constructor throws.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(status);
    sqlite3_close(db_);
    throw IsamError("cannot open " + path_.string() + ": " + message);
  }
  // The administrator's tool may be writing the store while DsQMX reads it;
  // its loads are short, so wait for them rather than fail at once.
  sqlite3_busy_timeout(db_, kBusyWaitMs);
}

IsamStore::~IsamStore() {
  sqlite3_close(db_);
}

void IsamStore::Query(const SqlText& sql, std::span<const SqlParam> params, SqlRowSink& sink) {
  const Prepared statement = Prepare(db_, sql, params);
  sqlite3_stmt* stmt = statement.stmt.get();

  // The first step comes before the columns are described: an expression's
  // column takes the kind of its first value.
  int status = sqlite3_step(stmt);
  const int count = sqlite3_column_count(stmt);
  std::vector<SqlColumn> columns;
  for (int i = 0; i < count; ++i) {
    std::string name = ToCp949(sqlite3_column_name(stmt, i), "a column name");
    const char* declared = sqlite3_column_decltype(stmt, i);
    const int first_kind = status == SQLITE_ROW ? sqlite3_column_type(stmt, i) : SQLITE_NULL;
    columns.push_back(declared != nullptr ? FromDeclaredType(std::move(name), declared)
                                          : FromValueKind(std::move(name), first_kind));
  }
  sink.Columns(columns);

  std::vector<std::optional<std::string_view>> row(columns.size());
  // One buffer per column, since the views in `row` point into them until the sink has taken the
  // whole row.
  std::vector<std::string> held(columns.size());
  while (status == SQLITE_ROW) {
    for (int i = 0; i < count; ++i) row[i] = ValueOf(stmt, i, columns[i], held[i]);
    sink.Row(row);
    status = sqlite3_step(stmt);
  }
  if (status != SQLITE_DONE) throw IsamError(sqlite3_errmsg(db_));
}

SqlResult IsamStore::Query(const SqlText& sql, std::span<const SqlParam> params) {
  SqlResult result;
  SqlResultCollector collector(result);
  Query(sql, params, collector);
  return result;
}

uint64_t IsamStore::Execute(const SqlText& sql, std::span<const SqlParam> params) {
  const Prepared statement = Prepare(db_, sql, params);
  int status = sqlite3_step(statement.stmt.get());
  while (status == SQLITE_ROW) status = sqlite3_step(statement.stmt.get());
  if (status != SQLITE_DONE) throw IsamError(sqlite3_errmsg(db_));
  // SQLite counts the latest completed INSERT, UPDATE or DELETE; after another statement, such as
  // "begin", the number is still that earlier one's.
  return static_cast<uint64_t>(sqlite3_changes64(db_));
}

IsamTransaction::IsamTransaction(IsamStore& store) : store_(store) {
  // Takes the write lock now, so a wait for another writer happens here and not at the first
  // change. If it fails the constructor throws, and with no destructor run nothing is rolled back.
  store_.Execute("begin immediate");
}

IsamTransaction::~IsamTransaction() {
  if (!open_) return;
  try {
    store_.Execute("rollback");
  } catch (const IsamError&) {
    // SQLite has rolled back by itself when a statement ended the transaction.
  }
}

void IsamTransaction::Commit() {
  store_.Execute("commit");
  // Reached only when the commit succeeded; after a failed one the destructor still rolls back.
  open_ = false;
}

}  // namespace qmx
