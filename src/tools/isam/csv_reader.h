// Comma-separated exports as the earlier case program writes them: a header
// row of column names, then one record a row, fields quoted when they hold a
// comma, a quote (doubled inside) or a line break. Records end with CR LF or
// a lone LF. Only the ASCII bytes ',', '"', CR and LF have a meaning, so the
// reader works the same on UTF-8 and on code page 949 bytes, whose second
// bytes are never one of those.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// A record that breaks the format; `line` is the physical line (from 1) at
// which the record starts.
struct CsvFormatError : std::runtime_error {
  CsvFormatError(size_t line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
  size_t line;
};

struct CsvRecord {
  size_t line = 0;  // the physical line at which it starts
  std::vector<std::string> fields;
};

// Reads the records of `text` one by one. A line break at the very end
// makes no further empty record.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  // The next record into `record`; false at the end. Throws CsvFormatError
  // for a quote inside an unquoted field, text after a closing quote, or a
  // quoted field that never closes.
  bool Next(CsvRecord& record);

 private:
  // One field from pos_ on; pos_ then stands on its delimiter or the end.
  std::string QuotedField(size_t record_line);
  std::string PlainField();
  // Steps over a line end at pos_ (CR LF or LF), counting it; false when none.
  bool SkipLineEnd();

  std::string_view text_;
  size_t pos_ = 0;
  size_t line_ = 1;
};

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

}  // namespace qmx
