// Texts between the terminal, which speaks UTF-8, and the code page 949 of
// the wire and the files: conversions that say what went wrong in words for
// the administrator, a conversion that shows even damaged bytes, escapes that
// keep one value on one line, and the columns a text takes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx {

struct TerminalTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A text typed on the terminal in its code page 949 form. Throws
// TerminalTextError, naming the text as `what`, for bytes that are not UTF-8
// or a character that code page 949 lacks.
std::string TerminalTextToCp949(std::string_view utf8, std::string_view what);

// "\xAB": one byte written out for the terminal.
std::string HexByte(unsigned char byte);

// UTF-8 of a code page 949 text; a character that has none is written as its
// bytes in hex, so that a damaged text still shows.
std::string Cp949ToUtf8Tolerant(std::string_view cp949);

// UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string WideTextToUtf8(std::u16string_view text);

enum class LineBreaks { kKeep, kEscape };

// Control characters written as escapes (\r, \n, \t, \xAB). With kKeep a line
// break stays one: LF kept, CR dropped.
std::string EscapeControls(std::string_view utf8, LineBreaks breaks);

// A code page 949 text as the terminal shows it. With kKeep a lone CR counts
// as a line break of its own.
std::string Readable(std::string_view cp949, LineBreaks breaks);

// Terminal columns of a UTF-8 text: Hangul, CJK and full-width forms take two.
size_t DisplayWidth(std::string_view utf8);

}  // namespace qmx
