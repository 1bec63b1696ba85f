#include "admin/admin_listing.h"

#include "common/codepage.h"

namespace qmx {
namespace {

// A stored text that is not code page 949 is shown as its bytes' count
// rather than breaking the terminal.
std::string Shown(const std::string& value) {
  try {
    return Cp949ToUtf8(value);
  } catch (const CodePageError&) {
    return "(" + std::to_string(value.size()) + " bytes)";
  }
}

void AppendLine(std::string& text, const ListingRow& values) {
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "\t" : "") + Shown(values[i]);
  text += '\n';
}

}  // namespace

std::string ListingText(const ListingRow& header, const std::vector<ListingRow>& rows) {
  std::string text;
  AppendLine(text, header);
  for (const ListingRow& row : rows) AppendLine(text, row);
  return text;
}

std::string ListingText(const SqlResult& result) {
  ListingRow header;
  for (const SqlColumn& column : result.columns) header.push_back(column.name);
  std::vector<ListingRow> rows;
  for (const auto& row : result.rows) {
    ListingRow& values = rows.emplace_back();
    for (const auto& value : row) values.push_back(value.value_or(""));
  }
  return ListingText(header, rows);
}

}  // namespace qmx
