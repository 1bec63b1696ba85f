/*
 * Brings each kind of input into plain rows of cells and hands them to ReplaceRows with a table
 * and a column list. Cells and columns are matched by position alone, so a loader has to build its
 * rows in the order its column list names. Parsing errors are thrown before ReplaceRows is called,
 * which leaves the old table as it was.
 */
#include "tools/isam/reference_loads.h"

#include <vector>

#include "office/suit_code.h"
#include "tools/isam/isam_tool_error.h"
#include "tools/isam/legal_dong.h"
#include "tools/isam/table_replace.h"

namespace qmx {
namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr std::string_view kLinkColumns[] = {"code", "jiga", "hs"};

// The line numbers are lost here, so any check that has to name a line must come first.
Rows CellsOf(std::vector<TabRow> rows) {
  Rows cells;
  cells.reserve(rows.size());
  for (TabRow& row : rows) cells.push_back(std::move(row.cells));
  return cells;
}

}  // namespace

size_t LoadOfficeList(IsamStore& store, const OfficeList& list, std::string_view utf8,
                      const std::string& source) {
  const Rows rows = CellsOf(ParseOfficeList(list, utf8, source));
  ReplaceRows(store, list.table, "(ctrl_loc, control_suit, b_text, b_value)", rows);
  return rows.size();
}

size_t LoadSuitCodes(IsamStore& store) {
  const TSuitCode& codes = SuitCodes();
  Rows rows;
  for (const std::string& code : codes.KindCodes()) {
    // One row for each pair: a code with three symbols gives three rows, a code with none gives no
    // row.
    for (const std::string& symbol : codes.GetSymbols(code)) rows.push_back({code, symbol});
  }
  ReplaceRows(store, "tbl_qmb_suitcode", "(kind_code, code)", rows);
  return rows.size();
}

size_t LoadAddresses(IsamStore& store, std::string_view bytes, const std::string& source) {
  Rows rows;
  for (AddressRow& row : ParseLegalDongRegister(bytes, source)) {
    rows.push_back({std::move(row.code), std::move(row.city), std::move(row.gugun),
                    std::move(row.dong), std::move(row.lee)});
  }
  ReplaceRows(store, "tbl_qmb_addrcode", "(code, city, gugun, dong, lee)", rows);
  return rows.size();
}

size_t LoadLinks(IsamStore& store, std::string_view utf8, const std::string& source) {
  std::vector<TabRow> lines = ReadTabFile(utf8, source, kLinkColumns);
  // Only the code is required; jiga and hs may be empty.
  for (const TabRow& line : lines) {
    if (line.cells[0].empty()) BadLine(source, line.line, "the code cannot be empty");
  }
  const Rows rows = CellsOf(std::move(lines));
  ReplaceRows(store, "tbl_link", "(code, jiga, hs)", rows);
  return rows.size();
}

}  // namespace qmx
