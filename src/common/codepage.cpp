/*
 * Converts text between code page 949, UTF-8 and UTF-16 through iconv, and measures code page 949
 * text by characters. The four conversions share Convert, which works on plain bytes; the UTF-16
 * ones pack and unpack their 16-bit units around it. Counting and cutting do not use iconv and
 * accept malformed text.
 */
#include "common/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace qmx {
namespace {

// iconv descriptors are not thread safe, so each conversion opens its own;
// the cost is small next to the I/O that surrounds every conversion here.
std::string Convert(const char* to, const char* from, const char* data, size_t size) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw CodePageError(std::string("no conversion from ") + from + " to " + to);
  }
  std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
  // A first guess that grows on demand: 2 input bytes get 12. An empty input skips the loop and
  // gives an empty text.
  std::string out(size * 2 + 8, '\0');
  char* in_ptr = const_cast<char*>(data);
  size_t in_left = size;
  size_t used = 0;
  while (in_left > 0) {
    char* out_ptr = out.data() + used;
    size_t out_left = out.size() - used;
    size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    used = out.size() - out_left;
    if (rc != static_cast<size_t>(-1)) break;
    // iconv has moved in_ptr and in_left past what it converted, so after growing the buffer the
    // loop resumes there and appends at used.
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    throw CodePageError(std::string("text is not valid ") + from + " or has no " + to + " form");
  }
  out.resize(used);
  return out;
}

// Bytes of the character that starts at `at`.
size_t CharacterBytes(std::string_view cp949, size_t at) {
  // A lead byte that ends the text counts as one character of one byte, so the callers never step
  // past the end.
  return static_cast<unsigned char>(cp949[at]) >= 0x81 && at + 1 < cp949.size() ? 2 : 1;
}

}  // namespace

size_t Cp949CharacterCount(std::string_view cp949) {
  size_t count = 0;
  for (size_t i = 0; i < cp949.size(); ++count) i += CharacterBytes(cp949, i);
  return count;
}

std::string_view Cp949Prefix(std::string_view cp949, size_t characters) {
  size_t end = 0;
  for (size_t count = 0; count < characters && end < cp949.size(); ++count)
    end += CharacterBytes(cp949, end);
  return cp949.substr(0, end);
}

std::string Utf8ToCp949(std::string_view utf8) {
  return Convert("CP949", "UTF-8", utf8.data(), utf8.size());
}

std::string Cp949ToUtf8(std::string_view cp949) {
  return Convert("UTF-8", "CP949", cp949.data(), cp949.size());
}

std::u16string Cp949ToUtf16(std::string_view cp949) {
  std::string bytes = Convert("UTF-16LE", "CP949", cp949.data(), cp949.size());
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    // Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil the other
    // half. The bytes 00 AC give 0xAC00.
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return out;
}

std::string Utf16ToCp949(std::u16string_view utf16) {
  std::string bytes(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return Convert("CP949", "UTF-16LE", bytes.data(), bytes.size());
}

}  // namespace qmx
