// The field list that every request, reply and message carries: lines of
// name=value separated by CR LF. Names compare without regard to ASCII letter
// case and the first line with a name wins; an empty value and an absent name
// are the same thing, so no line ever holds an empty value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmx {

class FieldList {
 public:
  FieldList() = default;

  // Splits at CR LF, a lone CR or a lone LF; a break at the very end makes no
  // further empty line.
  static FieldList FromText(std::string_view text);
  // Every line followed by CR LF; the empty list gives the empty text.
  std::string Text() const;

  // The value of the first line named `name`; empty when there is none.
  std::string Get(std::string_view name) const;
  // Replaces the first line named `name` in place, or appends a new line; an
  // empty value removes that line instead.
  void Set(std::string_view name, std::string_view value);
  bool Has(std::string_view name) const { return IndexOfName(name) >= 0; }

  // Repeated records: entry `number` (from 1) of a group is stored under the
  // name followed by the number in decimal.
  std::string GetEntry(std::string_view name, int number) const;
  void SetEntry(std::string_view name, int number, std::string_view value);

  // Plain lists (one item a line, no names) and raw access to the lines.
  const std::vector<std::string>& Lines() const { return lines_; }
  void AddLine(std::string line) { lines_.push_back(std::move(line)); }
  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }

  bool operator==(const FieldList&) const = default;

 private:
  int IndexOfName(std::string_view name) const;

  std::vector<std::string> lines_;
};

// ASCII-only case-insensitive comparison, as names and operation names use.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace qmx
