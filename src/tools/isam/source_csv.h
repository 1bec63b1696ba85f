// Builds the source file of a data transfer from the CSV exports of an
// office's earlier tables: every "*.csv" file of a folder becomes one table
// of a new SQLite file, named as the file without its extension, with the
// header row's names as TEXT columns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qmx {

struct CsvImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ImportedTable {
  std::string name;  // code page 949, as every text of the system
  uint64_t rows = 0;
};

// Reads every "*.csv" file of `csv_folder` (in name order) into the new file
// `soc_db_file` (mode 0600) in one transaction. A file that is valid UTF-8
// (with or without a byte order mark) is read as UTF-8, any other as code
// page 949. Refuses an existing `soc_db_file`; a malformed file fails with a
// CsvImportError naming the file and line, and leaves no file behind.
std::vector<ImportedTable> ImportCsvFolder(const std::filesystem::path& csv_folder,
                                           const std::filesystem::path& soc_db_file);

}  // namespace qmx
