#include "tools/upload_table.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "common/memory_table.h"
#include "common/memory_table_stream.h"
#include "tools/terminal_text.h"

namespace qmx {
namespace {

std::string LineName(size_t number) { return "line " + std::to_string(number); }

std::vector<std::string_view> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

std::string Unescaped(std::string_view cell, size_t line_number) {
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\') {
      out += cell[i];
      continue;
    }
    const char next = i + 1 < cell.size() ? cell[++i] : '\0';
    if (next == 'n') {
      out += "\r\n";
    } else if (next == 't') {
      out += '\t';
    } else if (next == '\\') {
      out += '\\';
    } else {
      throw UploadTableError(LineName(line_number) +
                             ": a backslash stands before n, t or another backslash only");
    }
  }
  return out;
}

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
  size_t line_number = 0;
  for (size_t start = 0; start < utf8.size();) {
    const size_t end = std::min(utf8.find('\n', start), utf8.size());
    std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const std::vector<std::string_view> cells = SplitCells(line);
    if (table.FieldCount() == 0) {
      for (std::string_view name : cells) {
        std::string field_name = Cp949Cell(name, line_number);
        if (field_name.empty() || field_name.size() > MemoryTable::kMaxNameBytes) {
          throw UploadTableError(LineName(line_number) + ": a column name takes 1 to " +
                                 std::to_string(MemoryTable::kMaxNameBytes) + " bytes");
        }
        table.AddField(std::move(field_name), FieldType::kMemo);
      }
      continue;
    }
    if (cells.size() != table.FieldCount()) {
      throw UploadTableError(LineName(line_number) + ": " + std::to_string(cells.size()) +
                             " cells, but the first line names " +
                             std::to_string(table.FieldCount()) + " columns");
    }
    const size_t row = table.AppendRow();
    for (size_t field = 0; field < cells.size(); ++field) {
      const std::string value = Cp949Cell(Unescaped(cells[field], line_number), line_number);
      if (!value.empty()) table.SetText(row, field, value);
    }
  }
  if (table.FieldCount() == 0) throw UploadTableError("no line names the columns");
  return WriteMemoryTableStream(table);
}

}  // namespace qmx
