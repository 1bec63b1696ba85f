/*
 * Holds name=value lines in their order and finds them by scanning from the front. Get, Set and
 * the numbered entries all go through the same search, so they agree on which of several equal
 * names counts. FromText accepts mixed line breaks, while Text writes one uniform form.
 */
#include "common/field_list.h"

namespace qmx {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

FieldList FieldList::FromText(std::string_view text) {
  FieldList list;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      list.lines_.emplace_back(text.substr(start));
      break;
    }
    list.lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one break: "a\r\nb" gives two lines, but "a\n\nb" keeps an empty one between
    // them.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return list;
}

std::string FieldList::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

int FieldList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Lines without "=" are passed over, so plain list items never match a name.
    size_t eq = lines_[i].find('=');
    if (eq != std::string::npos && EqualsIgnoreAsciiCase(std::string_view(lines_[i]).substr(0, eq), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string FieldList::Get(std::string_view name) const {
  int index = IndexOfName(name);
  if (index < 0) return {};
  const std::string& line = lines_[static_cast<size_t>(index)];
  // Only the first "=" separates: "a=b=c" yields "b=c".
  return line.substr(line.find('=') + 1);
}

void FieldList::Set(std::string_view name, std::string_view value) {
  int index = IndexOfName(name);
  if (value.empty()) {
    // Only the first match goes; a later line with the same name then becomes the one found.
    if (index >= 0) lines_.erase(lines_.begin() + index);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (index >= 0) {
    lines_[static_cast<size_t>(index)] = std::move(line);
  } else {
    lines_.push_back(std::move(line));
  }
}

std::string FieldList::GetEntry(std::string_view name, int number) const {
  return Get(std::string(name) + std::to_string(number));
}

void FieldList::SetEntry(std::string_view name, int number, std::string_view value) {
  Set(std::string(name) + std::to_string(number), value);
}

}  // namespace qmx
