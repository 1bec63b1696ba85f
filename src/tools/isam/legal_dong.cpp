/*
 * Turns the published register into address rows. ParseLegalDongRegister first brings the whole
 * text to UTF-8, then takes it line by line, passing over abolished codes and converting each
 * remaining name to code page 949. SplitLegalDong reads from the code which levels exist and hands
 * out the name's words from both ends, leaving the middle to the district. It knows nothing of
 * lines, so its complaints are caught by the parser and thrown again with the source and line.
 */
#include "tools/isam/legal_dong.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <unordered_set>

#include "common/codepage.h"
#include "common/settings_store.h"
#include "tools/isam/isam_tool_error.h"
#include "tools/isam/tab_file.h"
#include "tools/terminal_text.h"

namespace qmx {
namespace {

constexpr std::string_view kHeader = "법정동코드\t법정동명\t폐지여부";
constexpr std::string_view kInForce = "존재";
constexpr std::string_view kAbolished = "폐지";

// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 1;
    char32_t lowest = 0;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      lowest = 0x10000;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      lowest = 0x800;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      lowest = 0x80;
    } else if (lead >= 0x80) {
      // Reached by continuation bytes (0x80 to 0xBF), by 0xC0 and 0xC1, which could only begin
      // overlong forms, and by 0xF5 and above, which lie past the Unicode range.
      return false;
    }
    if (i + length > bytes.size()) return false;
    // The shift leaves just the payload bits of the lead byte: for three bytes 0x7F >> 3 is 0x0F,
    // so 0xEC contributes 0x0C.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800, ED A0 80 to
    // the surrogate 0xD800, and F4 90 80 80 to 0x110000.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string Joined(std::span<const std::string> words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + std::string(word);
  return joined;
}

bool AllZeros(std::string_view digits) {
  return digits.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

std::string RegisterTextAsUtf8(std::string_view bytes, const std::string& source) {
  // UTF-8 is tried first, so bytes that would be valid in both encodings are taken as UTF-8.
  if (IsUtf8(bytes)) return std::string(bytes);
  try {
    return Cp949ToUtf8(bytes);
  } catch (const CodePageError&) {
    throw IsamToolError(IsamFailure::kBadInput, source + ": neither UTF-8 nor code page 949 text");
  }
}

AddressRow SplitLegalDong(std::string_view code, std::string_view name) {
  const bool digits =
      code.size() == 10 && std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw std::invalid_argument("the code is not ten digits");
  // The fixed substr positions from here on rely on the length of ten checked above.
  if (AllZeros(code.substr(0, 2))) throw std::invalid_argument("the code names no province");
  const bool has_district = !AllZeros(code.substr(2, 3));
  const bool has_dong = !AllZeros(code.substr(5, 3));
  const bool has_lee = !AllZeros(code.substr(8, 2));
  if (has_lee && !has_dong)
    throw std::invalid_argument("the code names a village without its 읍 or 면");
  const std::vector<std::string> words = SplitList(name, ' ');
  // Province, then the district's words, then one word for each deeper level.
  const size_t deeper = (has_dong ? 1 : 0) + (has_lee ? 1 : 0);
  // For the digits 41 111 129 00 and the name "경기도 수원시 장안구 파장동", deeper is 1 and least is 2. Of
  // the four words the first is the city, 4 - 2 = 2 words from index 1 form the gugun, and the
  // word at index 4 - 1 = 3 is the dong.
  const size_t least = 1 + deeper;
  if (words.size() < least || (!has_district && !has_dong && words.size() != 1)) {
    throw std::invalid_argument("the name's words do not fit the levels of its code");
  }
  const std::span<const std::string> all(words);
  AddressRow row;
  row.code = std::string(code);
  row.city = words.front();
  row.gugun = Joined(all.subspan(1, words.size() - least));
  // With a village deeper is 2, so this picks the last word but one and leaves the last to lee.
  if (has_dong) row.dong = words[words.size() - deeper];
  if (has_lee) row.lee = words.back();
  return row;
}

std::vector<AddressRow> ParseLegalDongRegister(std::string_view bytes, const std::string& source) {
  const std::string utf8 = RegisterTextAsUtf8(bytes, source);
  std::vector<AddressRow> rows;
  std::unordered_set<std::string> codes;
  for (const TabLine& line : TabLines(utf8, source, kHeader)) {
    const std::vector<std::string_view>& cells = line.cells;
    if (cells.size() != 3) {
      BadLine(source, line.line,
              "3 cells (code, name, status) expected, not " + std::to_string(cells.size()));
    }
    // Skipped before the code and name are looked at, so an abolished line may repeat a code in
    // force without an error.
    if (cells[2] == kAbolished) continue;
    if (cells[2] != kInForce) BadLine(source, line.line, "the status is neither 존재 nor 폐지");
    try {
      AddressRow row = SplitLegalDong(cells[0], TerminalTextToCp949(cells[1], "the name"));
      // The IsamToolError thrown by BadLine is a runtime_error, so the invalid_argument handler
      // below does not catch it and add the line a second time.
      if (!codes.insert(row.code).second) {
        BadLine(source, line.line, "the code " + row.code + " stands twice");
      }
      rows.push_back(std::move(row));
    } catch (const std::invalid_argument& error) {
      BadLine(source, line.line, error.what());
    } catch (const TerminalTextError& error) {
      BadLine(source, line.line, error.what());
    }
  }
  return rows;
}

}  // namespace qmx
