/*
 * Lays out a memory table as aligned text. TableText first splits every cell into its lines, then
 * takes each column's width over the header and all rows, and only then writes, because the first
 * line already needs the final widths. RowText writes a row line by line through JoinLine, which
 * also builds the rule.
 */
#include "tools/table_text.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/terminal_text.h"
#include "tools/value_text.h"

namespace qmx {
namespace {

// The lines of one cell; a cell without a line break is one line.
using CellLines = std::vector<std::string>;
using RowLines = std::vector<CellLines>;

CellLines SplitLines(const std::string& cell) {
  CellLines lines;
  for (size_t start = 0;;) {
    const size_t end = cell.find('\n', start);
    // An empty cell gives one empty line, so no cell is without lines.
    lines.push_back(cell.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::string PadTo(const std::string& cell, size_t width) {
  // `width` must be at least the cell's own display width, or the unsigned subtraction wraps;
  // TableText ensures this by taking the maximum. Bytes would not do as a measure, since a Hangul
  // syllable is three bytes but two columns.
  return cell + std::string(width - DisplayWidth(cell), ' ');
}

std::string JoinLine(const std::vector<std::string>& cells, const std::vector<size_t>& widths,
                     std::string_view separator) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += separator;
    line += i + 1 < cells.size() ? PadTo(cells[i], widths[i]) : cells[i];
  }
  return line + '\n';
}

size_t HeightOf(const RowLines& row) {
  size_t height = 1;
  for (const CellLines& cell : row) height = std::max(height, cell.size());
  return height;
}

std::string RowText(const RowLines& row, const std::vector<size_t>& widths) {
  std::string text;
  for (size_t line = 0; line < HeightOf(row); ++line) {
    std::vector<std::string> cells;
    // A cell with fewer lines than the row gives empty strings, which keep the columns to its
    // right in place.
    for (const CellLines& cell : row) cells.push_back(line < cell.size() ? cell[line] : "");
    text += JoinLine(cells, widths, " | ");
  }
  return text;
}

}  // namespace

std::string TableText(const MemoryTable& table) {
  RowLines header;
  for (const MemoryField& field : table.Fields()) {
    // Escaped line breaks keep a header cell to one line, which the width step relies on when it
    // reads only header[i][0].
    header.push_back({Readable(field.name, LineBreaks::kEscape)});
  }
  std::vector<RowLines> rows;
  bool tall = false;
  for (size_t row = 0; row < table.RowCount(); ++row) {
    RowLines& cells = rows.emplace_back();
    for (size_t field = 0; field < table.FieldCount(); ++field) {
      cells.push_back(SplitLines(ValueText(table, row, field, LineBreaks::kKeep)));
    }
    tall = tall || HeightOf(cells) > 1;
  }
  std::vector<size_t> widths(table.FieldCount(), 0);
  for (size_t i = 0; i < header.size(); ++i) widths[i] = DisplayWidth(header[i][0]);
  for (const RowLines& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      for (const std::string& line : row[i]) widths[i] = std::max(widths[i], DisplayWidth(line));
    }
  }
  std::vector<std::string> dashes;
  for (size_t width : widths) dashes.push_back(std::string(width, '-'));
  // The separator has the length of " | ", so the plus signs fall under the bars: widths 2 and 3
  // give "---+----", eight columns like "ab | xyz".
  const std::string rule = JoinLine(dashes, widths, "-+-");
  std::string text = RowText(header, widths) + rule;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The first row needs no rule of its own, since the header's stands right above it.
    if (tall && i > 0) text += rule;
    text += RowText(rows[i], widths);
  }
  return text;
}

}  // namespace qmx
