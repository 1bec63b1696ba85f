/*
 * Turns tab-separated text into rows of code page 949 cells, and query results back into such
 * text. ReadTabFile lets TabLines split the text and compare its header, then checks, unescapes
 * and converts the remaining lines one by one. TabFileText goes the other way, converting each
 * text to UTF-8 before escaping it. A wrong header, cell count or cell is reported through BadLine
 * with the source and the line number.
 */
#include "tools/isam/tab_file.h"

#include "tools/isam/isam_tool_error.h"
#include "tools/tab_text.h"
#include "tools/terminal_text.h"

namespace qmx {
namespace {

// Cells as the line that held them.
std::string JoinedCells(std::span<const std::string_view> cells) {
  std::string joined;
  for (std::string_view cell : cells) joined += (joined.empty() ? "" : "\t") + std::string(cell);
  return joined;
}

}  // namespace

std::vector<TabLine> TabLines(std::string_view utf8, const std::string& source,
                              std::string_view header) {
  std::vector<TabLine> lines = TabTextLines(utf8);
  // BadLine must not return here: front() on an empty list would be undefined.
  if (lines.empty()) BadLine(source, 1, "no header line");
  const TabLine& first = lines.front();
  if (JoinedCells(first.cells) != header) {
    BadLine(source, first.line, "the first line must name the columns: " + EscapeTabCell(header));
  }
  lines.erase(lines.begin());
  return lines;
}

std::vector<TabRow> ReadTabFile(std::string_view utf8, const std::string& source,
                                std::span<const std::string_view> header) {
  std::vector<TabRow> rows;
  for (const TabLine& line : TabLines(utf8, source, JoinedCells(header))) {
    if (line.cells.size() != header.size()) {
      BadLine(source, line.line,
              std::to_string(line.cells.size()) + " cells where there are " +
                  std::to_string(header.size()) + " columns");
    }
    TabRow row{line.line, {}};
    for (std::string_view cell : line.cells) {
      try {
        // Unescaping comes before the conversion, so an escaped tab or line feed reaches the row
        // as the real character.
        row.cells.push_back(TerminalTextToCp949(UnescapeTabCell(cell), "a cell"));
      } catch (const TabTextError& error) {
        BadLine(source, line.line, error.what());
      } catch (const TerminalTextError& error) {
        BadLine(source, line.line, error.what());
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string TabFileText(const SqlResult& result) {
  std::string text;
  for (const SqlColumn& column : result.columns) {
    text += (text.empty() ? "" : "\t") + EscapeTabCell(Cp949ToUtf8Tolerant(column.name));
  }
  text += '\n';
  for (const auto& row : result.rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      // The tab is written before a missing value too, so the row 1, null, 3 becomes "1", two tabs
      // and "3" and keeps its three cells.
      if (i > 0) text += '\t';
      if (row[i]) text += EscapeTabCell(Cp949ToUtf8Tolerant(*row[i]));
    }
    text += '\n';
  }
  return text;
}

}  // namespace qmx
