// The local reference store (address codes, courts, case symbols, templates,
// options): one SQLite database file, "ISAM.db" in the installation's Data
// folder. The main thread opens it at start-up, keeps it open and is the only
// thread that uses it. The data transfer reads an office's earlier tables
// through the same class, from a file of its own.
//
// Texts inside the file are UTF-8, as SQLite and its shell expect; callers
// speak code page 949 as everywhere else. Text parameters are converted on
// the way in, text values on the way out; binary parameters (SqlParam::Bytes)
// and values stored as BLOBs pass unchanged. A text with no form on the other
// side fails the statement with IsamError.
//
// Its rows reach memory tables the way MySQL rows do: each column is
// described as the MySQL column of its declared type would be (VARCHAR(n),
// CHAR(n), TEXT, BLOB, TINYINT, SMALLINT, INT, INTEGER, BIGINT, REAL, FLOAT,
// DOUBLE, DATE, TIME, DATETIME, TIMESTAMP; BOOLEAN as a Y/N column, holding
// 'Y'/'N' or 0/1), and a column without a declared type (an expression) by
// the kind of its value in the first row. Dates and times are held as their
// texts, "YYYY-MM-DD", "HH:MM:SS" and "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>

#include "sql/sql_text.h"
#include "sql/sql_values.h"

struct sqlite3;

namespace qmx {

struct IsamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How a store's file is opened: created when missing, only when it exists,
// or only as a new file. A created file is readable by this account only.
enum class IsamOpen { kCreate, kExisting, kNew };

class IsamStore {
 public:
  static constexpr std::string_view kFileName = "ISAM.db";

  // Opens the store file `file` as `mode` says. Throws IsamError when it
  // cannot (with kNew also when the file exists).
  IsamStore(const std::filesystem::path& file, IsamOpen mode);
  ~IsamStore();
  IsamStore(const IsamStore&) = delete;
  IsamStore& operator=(const IsamStore&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Runs one statement with bound parameters, handing its columns and then
  // its rows to `sink`.
  void Query(const SqlText& sql, std::span<const SqlParam> params, SqlRowSink& sink);
  // The rows of a query held in memory.
  SqlResult Query(const SqlText& sql, std::span<const SqlParam> params = {});
  // Runs a statement that returns no rows; the count of rows it changed.
  uint64_t Execute(const SqlText& sql, std::span<const SqlParam> params = {});

 private:
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

// One transaction on a store: rolled back unless committed.
class IsamTransaction {
 public:
  explicit IsamTransaction(IsamStore& store);
  ~IsamTransaction();
  IsamTransaction(const IsamTransaction&) = delete;
  IsamTransaction& operator=(const IsamTransaction&) = delete;
  void Commit();

 private:
  IsamStore& store_;
  bool open_ = true;
};

}  // namespace qmx
