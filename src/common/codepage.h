// Conversions between the Korean code page 949, in which every text of the
// system travels and is stored, and the Unicode forms that a few file formats
// demand. Everything else keeps code page 949 bytes unchanged.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx {

struct CodePageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Each throws CodePageError for bytes that are not valid in the source form
// or have no equivalent in the target form.
std::string Utf8ToCp949(std::string_view utf8);
std::string Cp949ToUtf8(std::string_view cp949);
std::u16string Cp949ToUtf16(std::string_view cp949);
std::string Utf16ToCp949(std::u16string_view utf16);

// Characters of a code page 949 text: a byte of 0x81 or more starts a
// two-byte character. A declared text length counts these, as the database does.
size_t Cp949CharacterCount(std::string_view cp949);
// The first `characters` characters of a code page 949 text, counted as
// above, so that a two-byte character is never cut in half.
std::string_view Cp949Prefix(std::string_view cp949, size_t characters);

// Korean literals are written in UTF-8 in the source; this turns one into the
// code page 949 bytes that wire and database values hold. Callers that use
// one often keep the result in a static.
inline std::string Ko(std::string_view utf8_literal) {
  return Utf8ToCp949(utf8_literal);
}

}  // namespace qmx
