#include "common/packed_lines.h"

#include "common/field_list.h"

namespace qmx {
namespace {

constexpr char kQuote = '"';

std::string PackElement(std::string_view line) {
  if (line.find_first_of(std::string_view("\x04\"", 2)) == std::string_view::npos) {
    return std::string(line);
  }
  std::string quoted(1, kQuote);
  for (char c : line) {
    if (c == kQuote) quoted += kQuote;
    quoted += c;
  }
  quoted += kQuote;
  return quoted;
}

// Reads one element starting at `pos` and leaves `pos` on the separator that
// ends it, or at the end of `packed`.
std::string UnpackElement(std::string_view packed, size_t& pos) {
  std::string element;
  bool quoted = pos < packed.size() && packed[pos] == kQuote;
  if (quoted) ++pos;
  while (pos < packed.size()) {
    char c = packed[pos];
    if (quoted && c == kQuote) {
      ++pos;
      if (pos < packed.size() && packed[pos] == kQuote) {
        element += kQuote;
        ++pos;
      } else {
        quoted = false;
      }
      continue;
    }
    if (!quoted && c == kPackedLineSeparator) break;
    element += c;
    ++pos;
  }
  return element;
}

}  // namespace

std::string PackLineList(const std::vector<std::string>& lines) {
  // A lone empty element would otherwise vanish into the empty text.
  if (lines.size() == 1 && lines.front().empty()) return std::string(2, kQuote);
  std::string packed;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) packed += kPackedLineSeparator;
    packed += PackElement(lines[i]);
  }
  return packed;
}

std::string PackLines(std::string_view text) {
  // The field list splits at exactly the line breaks that packing honours.
  return PackLineList(FieldList::FromText(text).Lines());
}

std::vector<std::string> UnpackLineList(std::string_view packed) {
  std::vector<std::string> lines;
  if (packed.empty()) return lines;
  size_t pos = 0;
  for (;;) {
    lines.push_back(UnpackElement(packed, pos));
    if (pos == packed.size()) break;
    ++pos;  // the separator; one at the very end still opens a final element
  }
  return lines;
}

std::string UnpackLines(std::string_view packed) {
  FieldList lines;
  for (std::string& line : UnpackLineList(packed)) lines.AddLine(std::move(line));
  return lines.Text();
}

}  // namespace qmx
