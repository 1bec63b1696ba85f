/*
 * Builds a memory table from tab-separated text and returns it as a stream. The first line that
 * holds anything becomes the fields and each later one a row, its cells unescaped first and then
 * converted to code page 949. Errors from either step are rethrown as UploadTableError with the
 * line's number.
 */
#include "tools/upload_table.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "common/memory_table.h"
#include "common/memory_table_stream.h"
#include "tools/tab_text.h"
#include "tools/terminal_text.h"

namespace qmx {
namespace {

std::string LineName(size_t number) { return "line " + std::to_string(number); }

std::string Cp949Cell(std::string_view utf8, size_t line_number) {
  try {
    return TerminalTextToCp949(utf8, LineName(line_number));
  } catch (const TerminalTextError& error) {
    throw UploadTableError(error.what());
  }
}

}  // namespace

std::string UploadTableStream(std::string_view utf8) {
  MemoryTable table;
  for (const TabLine& line : TabTextLines(utf8)) {
    // Having no fields yet marks the header line. A line has at least one cell, and each either
    // adds a field or throws, so this branch runs once.
    if (table.FieldCount() == 0) {
      for (std::string_view name : line.cells) {
        std::string field_name = Cp949Cell(name, line.line);
        // The length is checked after conversion, so a Hangul syllable counts as two bytes, not
        // its three in UTF-8.
        if (field_name.empty() || field_name.size() > MemoryTable::kMaxNameBytes) {
          throw UploadTableError(LineName(line.line) + ": a column name takes 1 to " +
                                 std::to_string(MemoryTable::kMaxNameBytes) + " bytes");
        }
        table.AddField(std::move(field_name), FieldType::kMemo);
      }
      continue;
    }
    if (line.cells.size() != table.FieldCount()) {
      throw UploadTableError(LineName(line.line) + ": " + std::to_string(line.cells.size()) +
                             " cells, but the first line names " +
                             std::to_string(table.FieldCount()) + " columns");
    }
    const size_t row = table.AppendRow();
    for (size_t field = 0; field < line.cells.size(); ++field) {
      std::string text;
      try {
        // The clients break the lines of a text with CR LF.
        text = UnescapeTabCell(line.cells[field], "\r\n");
      } catch (const TabTextError& error) {
        throw UploadTableError(LineName(line.line) + ": " + error.what());
      }
      const std::string value = Cp949Cell(text, line.line);
      if (!value.empty()) table.SetText(row, field, value);
    }
  }
  // Reached without fields when the text is empty or has only blank lines.
  if (table.FieldCount() == 0) throw UploadTableError("no line names the columns");
  return WriteMemoryTableStream(table);
}

}  // namespace qmx
