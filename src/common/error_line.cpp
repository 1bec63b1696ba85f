#include "common/error_line.h"

#include <cctype>
#include <cstdio>

namespace qmx {
namespace {

bool IsWordCharacter(std::string_view text, size_t at) {
  if (at >= text.size()) return false;
  const unsigned char c = static_cast<unsigned char>(text[at]);
  return std::isalnum(c) || c >= 0x80;
}

// Where the quote opened at `open` ends: the next same mark that no word
// character follows (so that "O'Brien" stays inside); npos when none.
size_t QuoteEnd(std::string_view text, size_t open) {
  for (size_t at = text.find(text[open], open + 1); at != std::string_view::npos;
       at = text.find(text[open], at + 1)) {
    if (!IsWordCharacter(text, at + 1)) return at;
  }
  return std::string_view::npos;
}

// The text with what stands between quote marks replaced by "?". A mark
// inside a word ("doesn't") opens no quote; an unclosed quote leaves the
// rest of the text out, since where its value ends is unknown.
std::string WithoutQuotedParts(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool opens =
        (c == '\'' || c == '"' || c == '`') && !(i > 0 && IsWordCharacter(text, i - 1));
    if (c == '\r' || c == '\n') {
      shown += ' ';
    } else if (opens) {
      shown += c;
      shown += '?';
      shown += c;
      i = QuoteEnd(text, i);
      if (i == std::string_view::npos) break;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string TextOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& known) {
    return WithoutQuotedParts(known.what());
  } catch (...) {
    return "an exception of an unknown type";
  }
}

}  // namespace

std::string ErrorLine(std::string_view group, std::string_view name, std::exception_ptr error) {
  std::string line(group);
  line += ' ';
  line += name;
  line += ": ";
  line += TextOf(error);
  line += '\n';
  return line;
}

void WriteErrorLine(std::string_view group, std::string_view name) noexcept {
  try {
    const std::string line = ErrorLine(group, name, std::current_exception());
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (...) {
    // No memory for the line: its place and a fixed text still go out.
    std::fprintf(stderr, "%.*s %.*s: no memory to describe the error\n",
                 static_cast<int>(group.size()), group.data(), static_cast<int>(name.size()),
                 name.data());
  }
}

}  // namespace qmx
