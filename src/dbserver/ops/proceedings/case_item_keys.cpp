#include "dbserver/ops/proceedings/case_item_keys.h"

#include <string_view>
#include <utility>

#include "common/field_list.h"
#include "dbserver/ops/view_status/view_status_fanout.h"
#include "sql/keyed_deletes.h"

namespace qmx {
namespace {

bool IsCaseLine(std::string_view line) {
  const size_t equals = line.find('=');
  return equals != std::string_view::npos &&
         EqualsIgnoreAsciiCase(line.substr(0, equals), "suit_key");
}

}  // namespace

CaseItemKeys ReadCaseItemKeys(const OperationRequest& request) {
  CaseItemKeys read{.suit_key = request.Get("suit_key"), .keys = {}};
  for (std::string& line : request.KeyLines()) {
    if (!IsCaseLine(line)) read.keys.push_back(std::move(line));
  }
  return read;
}

void DeleteCaseItems(MySqlSession& session, const CaseItemKeys& items, SqlFixed table,
                     SqlFixed key_column) {
  if (items.keys.empty()) return;
  DeleteListedRows(session, items.keys, table, key_column);
  DeleteViewStatusOfItems(session, items.keys);
}

}  // namespace qmx
