// The local reference store (address codes, courts, case symbols, templates,
// options): one SQLite database file, "ISAM.db" in the installation's Data
// folder. The main thread opens it at start-up, keeps it open and is the only
// thread that uses it.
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

#include "sql/sql_values.h"
#include "sql/sql_text.h"

struct sqlite3;

namespace qmx {

struct IsamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class IsamStore {
 public:
  static constexpr std::string_view kFileName = "ISAM.db";

  // Opens the store in `data_folder`, creating an empty one when the file is
  // missing; throws IsamError when it cannot.
  explicit IsamStore(const std::filesystem::path& data_folder);
  ~IsamStore();
  IsamStore(const IsamStore&) = delete;
  IsamStore& operator=(const IsamStore&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Runs one statement with bound parameters, handing its columns and then
  // its rows to `sink`.
  void Query(const SqlText& sql, std::span<const SqlParam> params, SqlRowSink& sink);

 private:
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

}  // namespace qmx
