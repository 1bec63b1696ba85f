/*
 * Describes the two office lists and checks a list file against one of them. ReadTabFile splits
 * the text under the expected header, then each row must pass the tests on location, kind and
 * names, and the first failure stops the load with its line. The words to compare with are UTF-8
 * literals while the cells are in code page 949, so a comparison has to convert.
 */
#include "tools/isam/office_lists.h"

#include <algorithm>

#include "common/codepage.h"
#include "tools/isam/builtin_lists.h"
#include "tools/isam/isam_tool_error.h"

namespace qmx {
namespace {

constexpr std::string_view kLocationCodes[] = {
    "서울", "부산", "대구", "인천", "광주", "대전", "울산", "세종", "경기",
    "강원", "충북", "충남", "전북", "전남", "경북", "경남", "제주",
};

constexpr std::string_view kColumns[] = {"ctrl_loc", "control_suit", "b_text", "b_value"};

constexpr std::string_view kCourtKinds[] = {
    "대법원", "고등법원", "특허법원", "지방법원", "지원", "가정법원", "행정법원", "회생법원",
};
constexpr std::string_view kProsecutorKinds[] = {
    "대검찰청",
    "고등검찰청",
    "지방검찰청",
    "지청",
};

// Positions in a row's cells. They follow kColumns, and LoadOfficeList inserts the cells in this
// same order, so a change to one must be made in all three.
constexpr size_t kLocation = 0;
constexpr size_t kShortName = 1;
constexpr size_t kKind = 2;
constexpr size_t kFullName = 3;

const OfficeList kLists[] = {
    {"courts", "courts", "tbl_qmb_scourt", kCourtKinds, "data/isam/courts.tsv", kBuiltinCourts},
    {"prosecutors", "prosecutors' offices", "tbl_qmb_spo", kProsecutorKinds,
     "data/isam/prosecutors.tsv", kBuiltinProsecutors},
};

// Whether the code page 949 `text` is one of the UTF-8 `words`.
bool IsOneOf(const std::string& text, std::span<const std::string_view> words) {
  // The word is converted, not the text, because the cells already hold code page 949.
  return std::ranges::any_of(words, [&](std::string_view word) { return Ko(word) == text; });
}

// The list stays in UTF-8, unlike the cells, as it goes into error messages.
std::string WordList(std::span<const std::string_view> words) {
  std::string list;
  for (std::string_view word : words) list += (list.empty() ? "" : ", ") + std::string(word);
  return list;
}

}  // namespace

std::span<const OfficeList> OfficeLists() {
  return kLists;
}

std::span<const std::string_view> LocationCodes() {
  return kLocationCodes;
}

std::span<const std::string_view> OfficeListColumns() {
  return kColumns;
}

std::vector<TabRow> ParseOfficeList(const OfficeList& list, std::string_view utf8,
                                    const std::string& source) {
  std::vector<TabRow> rows = ReadTabFile(utf8, source, kColumns);
  for (const TabRow& row : rows) {
    if (!IsOneOf(row.cells[kLocation], kLocationCodes)) {
      BadLine(source, row.line, "the location code is none of " + WordList(kLocationCodes));
    }
    // The admitted kinds depend on the list: 지원 passes for courts but is refused for prosecutors'
    // offices, which have 지청.
    if (!IsOneOf(row.cells[kKind], list.kinds)) {
      BadLine(source, row.line, "the kind is none of " + WordList(list.kinds));
    }
    if (row.cells[kShortName].empty() || row.cells[kFullName].empty()) {
      BadLine(source, row.line,
              "the short name (control_suit) and the full name (b_value) cannot be empty");
    }
  }
  return rows;
}

}  // namespace qmx
