#include "dbserver/ops/view_status/case_caption.h"

#include <array>
#include <string_view>

#include "common/codepage.h"
#include "sql/result_columns.h"

namespace qmx {
namespace {

// A caption line: its tag, whether it is wanted, and the column it shows,
// with the column that stands in when that one is empty.
struct CaptionLine {
  std::string_view tag;  // UTF-8
  bool CaptionLines::*wanted;
  std::string_view column;
  std::string_view fallback = {};
};

constexpr CaptionLine kCaptionLines[] = {
    {"[사] ", &CaptionLines::suit_num, "suit_num"},
    {"[명] ", &CaptionLines::suit_name, "suit_name"},
    {"[의] ", &CaptionLines::suit_client, "suit_client"},
    {"[전] ", &CaptionLines::phone, "work_mobile", "work_phone"},
    {"[변] ", &CaptionLines::lawyer, "lawyer"},
    {"[담] ", &CaptionLines::nomi, "nomi"},
    {"[관] ", &CaptionLines::court, "b_value", "control_suit"},
};

// The tags in code page 949, in the order of kCaptionLines.
const std::array<std::string, std::size(kCaptionLines)>& Tags() {
  static const auto tags = [] {
    std::array<std::string, std::size(kCaptionLines)> converted;
    for (size_t i = 0; i < converted.size(); ++i) converted[i] = Ko(kCaptionLines[i].tag);
    return converted;
  }();
  return tags;
}

}  // namespace

std::vector<std::string> CaseCaption(const SqlResult& rows, size_t row,
                                     const CaptionLines& wanted) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::size(kCaptionLines); ++i) {
    const CaptionLine& line = kCaptionLines[i];
    if (!(wanted.*line.wanted)) continue;
    std::string value = ColumnText(rows, row, line.column);
    if (value.empty() && !line.fallback.empty()) value = ColumnText(rows, row, line.fallback);
    if (!value.empty()) lines.push_back(Tags()[i] + value);
  }
  return lines;
}

}  // namespace qmx
