/*
 * Converts text between UTF-8, UTF-16 and code page 949, makes control characters visible and
 * measures columns. Readable chains the steps for stored text: it settles lone CRs, converts with
 * Cp949ToUtf8Tolerant, then escapes with EscapeControls. DisplayWidth is meant for UTF-8 such as
 * these functions return.
 */
#include "tools/terminal_text.h"

#include <cstdio>

#include "common/codepage.h"

namespace qmx {
namespace {

// Picks the length by the size of the code point: U+AC00 takes three bytes, EA B0 80. Surrogates
// must be replaced beforehand, because the three-byte branch would encode them like any other
// value.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsWide(char32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

}  // namespace

std::string TerminalTextToCp949(std::string_view utf8, std::string_view what) {
  try {
    return Utf8ToCp949(utf8);
  } catch (const CodePageError&) {
    throw TerminalTextError(std::string(what) + " is not UTF-8 or has no code page 949 form");
  }
}

std::string HexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

std::string Cp949ToUtf8Tolerant(std::string_view cp949) {
  try {
    return Cp949ToUtf8(cp949);
  } catch (const CodePageError&) {
  }
  // Only a text that fails as a whole gets here, and it is converted again one character at a time
  // so that the damage stays local.
  std::string out;
  for (size_t i = 0; i < cp949.size();) {
    const size_t length =
        static_cast<unsigned char>(cp949[i]) >= 0x81 && i + 1 < cp949.size() ? 2 : 1;
    const std::string_view character = cp949.substr(i, length);
    i += length;
    try {
      out += Cp949ToUtf8(character);
    } catch (const CodePageError&) {
      for (char byte : character) out += HexByte(static_cast<unsigned char>(byte));
    }
  }
  return out;
}

std::string WideTextToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    const bool pair = code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
    // increment consumes the second half.
    if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    // A lone surrogate has no UTF-8 form.
    AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? U'\uFFFD' : code);
  }
  return out;
}

std::string EscapeControls(std::string_view utf8, LineBreaks breaks) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps multi-byte characters whole.
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (breaks == LineBreaks::kKeep && c == '\n') {
      out += c;
    } else if (breaks == LineBreaks::kKeep && c == '\r') {
      // CR LF and a lone CR both end a line on the terminal.
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += HexByte(byte);
    }
  }
  return out;
}

std::string Readable(std::string_view cp949, LineBreaks breaks) {
  std::string text(cp949);
  if (breaks == LineBreaks::kKeep) {
    // This has to come before EscapeControls, which drops CRs under kKeep and would join "a\rb"
    // into "ab". Searching the raw bytes works because the second byte of a code page 949 pair is
    // never as low as 0x0D.
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
      if (at + 1 == text.size() || text[at + 1] != '\n') text[at] = '\n';
    }
  }
  return EscapeControls(Cp949ToUtf8Tolerant(text), breaks);
}

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's code bits: for three bytes 0x7F >> 3 is 0x0F, so EA gives
    // 0x0A.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // The bound on `i + k` stops a sequence cut off at the end of the text from being read past
    // it.
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    width += IsWide(code) ? 2 : 1;
  }
  return width;
}

}  // namespace qmx
