#include "dbserver/isam/isam_comma_list.h"

#include <algorithm>

namespace qmx {
namespace {

// Code page 949 trail bytes are never below 0x41, so a byte scan finds only
// real blanks, commas and quotes.
bool NeedsQuotes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 33 || c == ',' || c == '"';
  });
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::string CommaList(std::span<const std::string> texts) {
  if (texts.size() == 1 && texts.front().empty()) return "\"\"";
  std::string list;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) list += ',';
    list += NeedsQuotes(texts[i]) ? Quoted(texts[i]) : texts[i];
  }
  return list;
}

}  // namespace qmx
