// Packed lines: a multi-line text (a memo, a document's content) carried as
// the value of a single field-list line. Lines are joined with code 4; an
// element holding code 4 or a double quote is quoted, inner quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmx {

inline constexpr char kPackedLineSeparator = '\x04';

// Splits `text` at CR LF, a lone CR or a lone LF (a break at the very end
// makes no further line) and packs the lines.
std::string PackLines(std::string_view text);
std::string PackLineList(const std::vector<std::string>& lines);

// The lines of a packed text; the empty text has none, a trailing code 4
// gives a final empty line. Malformed quoting is read leniently: an
// unterminated quote runs to the end, text after a closing quote is kept.
std::vector<std::string> UnpackLineList(std::string_view packed);
// The unpacked lines as a multi-line text, each followed by CR LF as the
// field-list writer does, so that a lone empty line survives packing again.
std::string UnpackLines(std::string_view packed);

}  // namespace qmx
