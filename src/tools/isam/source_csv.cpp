/*
 * Builds a new store file from a folder of CSV files, one table for each file, named after the
 * file without its extension. ImportCsvFolder lists the files and creates the store, and
 * ImportInto then runs a CsvTableImport for each file inside a single transaction. The header row
 * gives both the table and the insert statement through which the later rows are added. Errors in
 * format, encoding or the store come out as CsvImportError, and a failed import removes the store
 * file.
 */
#include "tools/isam/source_csv.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "common/codepage.h"
#include "common/field_list.h"
#include "sql/isam_store.h"
#include "sql/sql_text.h"
#include "tools/isam/csv_reader.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw CsvImportError("cannot read " + file.string());
  std::ostringstream content;
  // For an empty file this only sets the fail state of content, and str() still gives an empty
  // string.
  content << in.rdbuf();
  return content.str();
}

bool IsCsvFile(const fs::directory_entry& entry) {
  // The file type is tested as well as the name, so a folder called "old.csv" is left out, while
  // "A.CSV" is taken.
  return entry.is_regular_file() &&
         EqualsIgnoreAsciiCase(entry.path().extension().string(), ".csv");
}

std::vector<fs::path> CsvFiles(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error)
    throw CsvImportError("cannot read the folder " + folder.string() + ": " + error.message());
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : entries) {
    if (IsCsvFile(entry)) files.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorting makes the order of tables, and which
  // error is met first, the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

// The texts of one file in code page 949: UTF-8 ones converted, others
// checked, so that a bad byte is reported with its line.
class TextForm {
 public:
  explicit TextForm(bool utf8) : utf8_(utf8) {}
  std::string ToCp949(std::string_view text) const {
    if (utf8_) return Utf8ToCp949(text);
    Cp949ToUtf8(text);  // throws for bytes that are no code page 949
    return std::string(text);
  }

 private:
  bool utf8_;
};

class CsvTableImport {
 public:
  CsvTableImport(IsamStore& store, const fs::path& file) : store_(store), file_(file) {}

  ImportedTable Run() {
    std::string content = ReadWholeFile(file_);
    std::string_view text = content;
    // Decided once for the whole file: a single sequence that is not valid UTF-8 makes all its
    // texts be read as code page 949.
    const bool utf8 = IsValidUtf8(text);
    // Left in place, the mark would become part of the first column's name.
    if (utf8 && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    const TextForm form(utf8);
    ImportedTable table{Converted(form, file_.stem().string(), 0), 0};

    CsvReader reader(text);
    CsvRecord record;
    if (!reader.Next(record)) Fail(1, "no header row");
    const SqlText insert = CreateTable(form, table.name, record);
    // Taken before the loop, because Next fills the same record again with each data row.
    const size_t width = record.fields.size();
    while (reader.Next(record)) {
      // A short row is not padded and a long one not cut: under a header of three columns, a row
      // of two fields ends the import.
      if (record.fields.size() != width) {
        Fail(record.line, std::to_string(record.fields.size()) + " fields where the header has " +
                              std::to_string(width));
      }
      std::vector<SqlParam> values;
      values.reserve(width);
      for (const std::string& field : record.fields)
        values.push_back(SqlParam::Text(Converted(form, field, record.line)));
      store_.Execute(insert, values);
      ++table.rows;
    }
    return table;
  }

 private:
  [[noreturn]] void Fail(size_t line, const std::string& what) const {
    throw CsvImportError(file_.string() + ", line " + std::to_string(line) + ": " + what);
  }

  // Adds the file and line that a CodePageError lacks. Fail does not return, so the handler needs
  // no value to give back.
  std::string Converted(const TextForm& form, std::string_view text, size_t line) const {
    try {
      return form.ToCp949(text);
    } catch (const CodePageError&) {
      Fail(line, "a text has no code page 949 form");
    }
  }

  // Creates the table from the header row; the statement that adds one row.
  SqlText CreateTable(const TextForm& form, const std::string& name, const CsvRecord& header) {
    std::set<std::string> seen;
    SqlText definitions;
    SqlText columns;
    SqlText marks;
    for (const std::string& field : header.fields) {
      const std::string column = Converted(form, field, header.line);
      if (column.empty()) Fail(header.line, "a column without a name");
      // SQLite, like the transfer, takes column names in any letter case.
      std::string folded = column;
      for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The folded form serves only this comparison, so "Code" and "CODE" collide, while the table
      // keeps the header's own spelling.
      if (!seen.insert(folded).second) Fail(header.line, "the column " + field + " stands twice");
      // Only the first column finds columns empty, so separators fall between entries and never
      // lead. The three texts grow in step; a header of two columns gives the marks "?, ?".
      if (!columns.empty()) {
        definitions += ", ";
        columns += ", ";
        marks += ", ";
      }
      // With TEXT columns and values bound as text, a field such as 007 keeps its leading zeros.
      definitions += QuoteIdentifier(column) + " TEXT";
      columns += QuoteIdentifier(column);
      marks += "?";
    }
    const SqlText table = QuoteIdentifier(name);
    try {
      // Names cannot be bound as parameters in SQL, so the table and its columns enter the
      // statement as quoted identifiers.
      store_.Execute("create table " + table + " (" + definitions + ")");
    } catch (const IsamError& error) {
      // A refused table is reported at the header's line, whereas an IsamError from a later insert
      // goes up to ImportInto, which names only the file.
      Fail(header.line, error.what());
    }
    return "insert into " + table + " (" + columns + ") values (" + marks + ")";
  }

  IsamStore& store_;
  fs::path file_;
};

std::vector<ImportedTable> ImportInto(IsamStore& store, const std::vector<fs::path>& files) {
  // One transaction spans all the files, so Commit is reached only when the last of them has been
  // imported.
  IsamTransaction transaction(store);
  std::vector<ImportedTable> tables;
  for (const fs::path& file : files) {
    try {
      tables.push_back(CsvTableImport(store, file).Run());
    } catch (const CsvFormatError& error) {
      // The reader is given only text, so the file's name has to be added here.
      throw CsvImportError(file.string() + ", " + error.what());
    } catch (const IsamError& error) {
      throw CsvImportError(file.string() + ": " + error.what());
    }
  }
  transaction.Commit();
  return tables;
}

}  // namespace

std::vector<ImportedTable> ImportCsvFolder(const fs::path& csv_folder,
                                           const fs::path& soc_db_file) {
  // Listed before the store is created, so an unreadable folder fails without a store file having
  // been made.
  const std::vector<fs::path> files = CsvFiles(csv_folder);
  std::optional<IsamStore> store;
  try {
    // Kept outside the try block that removes the file, so a failure to create the store does not
    // delete something that already stood at that path.
    store.emplace(soc_db_file, IsamOpen::kNew);
  } catch (const IsamError& failure) {
    throw CsvImportError(failure.what());
  }
  // The file is ours, made here: a failed import leaves nothing behind.
  const auto remove_file = [&] {
    // The store goes before its file, since some systems refuse to delete a file that is open.
    // ImportInto's transaction, which was given this store, has already been destroyed by
    // unwinding when a handler calls this.
    store.reset();
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing and hiding the import's own
    // error.
    fs::remove(soc_db_file, ignored);
  };
  try {
    return ImportInto(*store, files);
  } catch (const IsamError& failure) {
    remove_file();
    throw CsvImportError(failure.what());
  } catch (...) {
    remove_file();
    throw;
  }
}

}  // namespace qmx
