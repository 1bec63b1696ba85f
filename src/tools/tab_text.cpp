/*
 * Splits tab-separated text into numbered lines of cells, and turns single cells into and out of
 * their escaped form. The cells from TabTextLines are views into the caller's text, which must
 * outlive them, and they are still escaped. Unescaping has to wait until after the split, or a
 * "\t" inside a cell would become a separator.
 */
#include "tools/tab_text.h"

#include <algorithm>

namespace qmx {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string_view> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    // Without a further tab the count is huge and substr stops at the end of the line. A trailing
    // tab therefore yields a last, empty cell.
    cells.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

}  // namespace

std::vector<TabLine> TabTextLines(std::string_view utf8) {
  if (utf8.starts_with(kByteOrderMark)) utf8.remove_prefix(kByteOrderMark.size());
  std::vector<TabLine> lines;
  size_t number = 0;
  for (size_t start = 0; start < utf8.size();) {
    const size_t end = std::min(utf8.find('\n', start), utf8.size());
    std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    // Counted before empty lines are dropped, so the number matches what an editor shows.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back({number, SplitCells(line)});
  }
  return lines;
}

std::string UnescapeTabCell(std::string_view cell, std::string_view line_break) {
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\') {
      out += cell[i];
      continue;
    }
    // A backslash that ends the cell gives '\0', which lands in the default case and throws.
    const char next = i + 1 < cell.size() ? cell[++i] : '\0';
    switch (next) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += line_break;
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        throw TabTextError("a backslash stands only before t, n, r or another backslash");
    }
  }
  return out;
}

std::string EscapeTabCell(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace qmx
