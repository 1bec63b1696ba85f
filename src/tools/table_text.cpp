#include "tools/table_text.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/terminal_text.h"
#include "tools/value_text.h"

namespace qmx {
namespace {

std::string PadTo(const std::string& cell, size_t width) {
  return cell + std::string(width - DisplayWidth(cell), ' ');
}

std::string JoinRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths,
                    std::string_view separator) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += separator;
    line += i + 1 < cells.size() ? PadTo(cells[i], widths[i]) : cells[i];
  }
  return line + '\n';
}

}  // namespace

std::string TableText(const MemoryTable& table) {
  std::vector<std::vector<std::string>> rows;
  rows.emplace_back();
  for (const MemoryField& field : table.Fields()) {
    rows[0].push_back(Readable(field.name, LineBreaks::kEscape));
  }
  for (size_t row = 0; row < table.RowCount(); ++row) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (size_t field = 0; field < table.FieldCount(); ++field) {
      cells.push_back(ValueText(table, row, field));
    }
  }
  std::vector<size_t> widths(table.FieldCount(), 0);
  for (const std::vector<std::string>& cells : rows) {
    for (size_t i = 0; i < cells.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
    }
  }
  std::vector<std::string> rule;
  for (size_t width : widths) rule.push_back(std::string(width, '-'));
  std::string text = JoinRow(rows[0], widths, " | ") + JoinRow(rule, widths, "-+-");
  for (size_t i = 1; i < rows.size(); ++i) text += JoinRow(rows[i], widths, " | ");
  return text;
}

}  // namespace qmx
