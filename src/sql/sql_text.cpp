#include "sql/sql_text.h"

#include <algorithm>

#include "common/wire_codec.h"

namespace qmx {

SqlText QuoteIdentifier(std::string_view name) {
  return SqlText("`" + ReplaceAll(name, "`", "``") + "`");
}

size_t CountParameterMarkers(const SqlText& sql) {
  const std::string_view text = sql.str();
  size_t markers = 0;
  size_t i = 0;
  // Skips to just past `end`; a backslash escapes the next byte when `escapes`.
  const auto skip_to = [&](std::string_view end, bool escapes) {
    while (i < text.size() && !text.substr(i).starts_with(end))
      i += escapes && text[i] == '\\' ? 2 : 1;
    i = std::min(text.size(), i + end.size());
  };
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '?') {
      ++markers;
    } else if (c == '\'' || c == '"') {
      // A doubled quote inside is two quoted pieces in a row: counted the same.
      skip_to(std::string_view(&text[i - 1], 1), true);
    } else if (c == '`') {
      skip_to("`", false);
    } else if (c == '#' || (c == '-' && text.substr(i).starts_with("- "))) {
      skip_to("\n", false);
    } else if (c == '/' && text.substr(i).starts_with("*")) {
      ++i;
      skip_to("*/", false);
    }
  }
  return markers;
}

}  // namespace qmx
