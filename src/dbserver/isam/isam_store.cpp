/*
 * Runs SQL on one SQLite connection and hands the result to a sink in the shape of a MySQL result.
 * Query compiles the statement, binds its parameters, takes the first step, describes the columns
 * and then passes on the rows as texts. The column descriptions also steer the reading of values,
 * since a Y/N column turns its integers into letters. The connection lives as long as the store
 * object, and errors reported by SQLite come out as IsamError.
 */
#include "dbserver/isam/isam_store.h"

#include <mysql.h>
#include <sqlite3.h>

#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/field_list.h"
#include "sql/column_types.h"

namespace qmx {
namespace {

// Lets a statement be finalized on every way out of Query, also when binding, stepping or the sink
// throws. A statement left open would keep sqlite3_close from closing the connection.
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

// Names are compared as whole words, so "INT" does not catch "INTEGER" and the order of entries
// does not matter. TEXT and BLOB share one MySQL type and differ only in the binary mark.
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
  // The word ends at the first blank or parenthesis, so "VARCHAR(40)" and "VARCHAR (40)" both give
  // "VARCHAR"; without either it is the whole text.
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
      // For "VARCHAR(40)" the digits are "40)": parsing gives 40 and stops at the parenthesis. A
      // plain "VARCHAR" leaves no digits and sets an error. The end of the text has to be ruled
      // out before `*stop` is read.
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
  switch (storage_class) {
    case SQLITE_INTEGER:
      return FromDeclaredType(std::move(name), "BIGINT");
    case SQLITE_FLOAT:
      return FromDeclaredType(std::move(name), "DOUBLE");
    case SQLITE_BLOB:
      return FromDeclaredType(std::move(name), "BLOB");
    // Null lands here as well as text, so an expression is a TEXT column when its first value is
    // null or there are no rows.
    default:
      return FromDeclaredType(std::move(name), "TEXT");
  }
}

// Texts are bound with SQLITE_STATIC, so SQLite keeps pointers to them instead of copies: `params`
// must stay alive and unchanged until the statement is finalized. The count is checked first
// because SQLite would take a parameter without a value as null.
void Bind(sqlite3* db, sqlite3_stmt* stmt, std::span<const SqlParam> params) {
  const int expected = sqlite3_bind_parameter_count(stmt);
  if (static_cast<size_t>(expected) != params.size()) {
    throw IsamError("the statement takes " + std::to_string(expected) + " parameters, not " +
                    std::to_string(params.size()));
  }
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, the span from 0.
    const int index = static_cast<int>(i) + 1;
    const SqlParam& param = params[i];
    int status = SQLITE_OK;
    switch (param.kind()) {
      case SqlParam::Kind::kNull:
        status = sqlite3_bind_null(stmt, index);
        break;
      case SqlParam::Kind::kText:
        // Texts stay code page 949 bytes; the store does not look into them.
        status = sqlite3_bind_text64(stmt, index, param.text().data(), param.text().size(),
                                     SQLITE_STATIC, SQLITE_UTF8);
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

// The value of column `index` of the current row in the server's text form.
std::optional<std::string_view> ValueOf(sqlite3_stmt* stmt, int index, const SqlColumn& column,
                                        std::array<char, 32>& number) {
  // The digits go into the caller's buffer and the view points there. Its 32 characters are
  // enough: a 64-bit integer needs at most 20 and the shortest exact form of a double at most 24.
  const auto print = [&number](auto value) {
    const auto written = std::to_chars(number.data(), number.data() + number.size(), value);
    return std::string_view(number.data(), written.ptr - number.data());
  };
  // The kind is asked for each value, since SQLite may hold another kind in a column than its
  // declared type suggests.
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER: {
      const sqlite3_int64 value = sqlite3_column_int64(stmt, index);
      // Only integers are turned into letters; a stored text 'Y' or 'N' passes unchanged through
      // the default case.
      if (column.column_type == kYesNoColumnType) return value != 0 ? "Y" : "N";
      return print(static_cast<int64_t>(value));
    }
    case SQLITE_FLOAT:
      return print(sqlite3_column_double(stmt, index));
    default: {
      // The pointer is fetched before the size, and both hold only until the next step. An empty
      // value may come with a null pointer and size 0, and is still a value, not null.
      const void* bytes = sqlite3_column_blob(stmt, index);
      const int size = sqlite3_column_bytes(stmt, index);
      return std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size));
    }
  }
}

}  // namespace

IsamStore::IsamStore(const std::filesystem::path& data_folder) : path_(data_folder / kFileName) {
  const int status =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (status != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before the close.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(status);
    // The destructor does not run when the constructor throws, so the handle, which SQLite usually
    // creates even on failure, is closed here. Closing a null handle does nothing.
    sqlite3_close(db_);
    throw IsamError("cannot open " + path_.string() + ": " + message);
  }
}

IsamStore::~IsamStore() {
  sqlite3_close(db_);
}

void IsamStore::Query(const SqlText& sql, std::span<const SqlParam> params, SqlRowSink& sink) {
  const std::string& text = sql.str();
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &prepared, nullptr) !=
      SQLITE_OK) {
    throw IsamError(sqlite3_errmsg(db_));
  }
  const Statement stmt(prepared);
  // An empty text or a mere comment compiles without an error but gives no statement.
  if (!stmt) throw IsamError("no statement in the query");
  Bind(db_, stmt.get(), params);

  // The first step comes before the columns are described: an expression's
  // column takes the kind of its first value.
  int status = sqlite3_step(stmt.get());
  const int count = sqlite3_column_count(stmt.get());
  std::vector<SqlColumn> columns;
  for (int i = 0; i < count; ++i) {
    std::string name = sqlite3_column_name(stmt.get(), i);
    const char* declared = sqlite3_column_decltype(stmt.get(), i);
    // Without a first row there is no value to ask about, so null stands in for its kind.
    const int first_kind = status == SQLITE_ROW ? sqlite3_column_type(stmt.get(), i) : SQLITE_NULL;
    columns.push_back(declared != nullptr ? FromDeclaredType(std::move(name), declared)
                                          : FromValueKind(std::move(name), first_kind));
  }
  sink.Columns(columns);

  // Both vectors are reused for every row, so a sink must copy what it keeps beyond its Row call.
  // Each column has its own number buffer, or two numbers in one row would overwrite each other.
  std::vector<std::optional<std::string_view>> row(columns.size());
  std::vector<std::array<char, 32>> numbers(columns.size());
  while (status == SQLITE_ROW) {
    for (int i = 0; i < count; ++i) row[i] = ValueOf(stmt.get(), i, columns[i], numbers[i]);
    sink.Row(row);
    status = sqlite3_step(stmt.get());
  }
  // A step can fail after some rows were handed over, so the sink may already hold part of a
  // result when this throws.
  if (status != SQLITE_DONE) throw IsamError(sqlite3_errmsg(db_));
}

}  // namespace qmx
