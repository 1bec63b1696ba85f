/*
 * Formats the form fields of a publication as one URL-encoded line and appends such lines to a
 * file. PublicationLine builds the text and AppendRecord writes it, opening the file anew for each
 * call.
 */
#include "tools/makersite/publication_record.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace qmx::site {
namespace {

std::string UrlEncoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Through a signed char, a byte from 0x80 up would be negative, which isalnum does not allow
    // and which would spoil the table index. Byte 0xB0 gives digits 11 and 0, so "%B0".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace

std::string PublicationLine(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string line;
  for (const auto& [name, value] : fields) {
    if (!line.empty()) line += '&';
    // Only the value is encoded; names must be free of "&", "=" and line breaks.
    line += name + '=' + UrlEncoded(value);
  }
  return line;
}

void AppendRecord(const std::filesystem::path& file, const std::string& line) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("cannot open the record file");
  // The program itself creates files private; this also holds in-process.
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  out << line << '\n';
  // Flushed before the check, so that a failed write shows up here and not unnoticed in the
  // destructor.
  out.flush();
  if (!out) throw std::runtime_error("cannot write the record file");
}

}  // namespace qmx::site
