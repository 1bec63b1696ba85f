#include "dbserver/ops/view_status/view_status_query.h"

#include <string>

#include "common/codepage.h"
#include "sql/search_conditions.h"

namespace qmx {
namespace {

// The party C is the case's first client party (the lowest position among
// the client parties, or a client party that has no position); a case
// without one still lists its entries, without a contact. A case with
// several unpositioned client parties lists its entries once for each.
constexpr SqlFixed kEntriesOfUser =
    "select A.*, B.suit_num, B.suit_name, B.suit_client, B.lawyer, B.nomi, B.b_value, "
    "B.control_suit, D.work_mobile, D.work_phone from tbl_view_status A "
    "left join tbl_suits B on B.suit_key = A.suit_key "
    "left join tbl_suit_per C on C.suit_key = A.suit_key and C.req_per = ? and "
    "(C.input_od is null or C.input_od = (select min(E.input_od) from tbl_suit_per E "
    "where E.suit_key = A.suit_key and E.req_per = ?)) "
    "left join tbl_per_work D on D.work_key = C.work_key "
    "where A.write_user = ?";

// The running number breaks ties so that the entries of one date come in the
// order they were made, every time.
constexpr SqlFixed kNewestFirst = " order by A.view_date desc, A.seq";

}  // namespace

ViewStatusStatement ViewStatusQuery(std::string_view user, const SqlCondition& narrowing) {
  static const std::string client_side = Ko("의뢰인");
  ViewStatusStatement statement{
      kEntriesOfUser,
      {SqlParam::Text(client_side), SqlParam::Text(client_side), SqlParam::Text(user)}};
  if (!narrowing.text.empty()) {
    statement.sql += " and (" + narrowing.text + ")";
    statement.params.insert(statement.params.end(), narrowing.params.begin(),
                            narrowing.params.end());
  }
  statement.sql += kNewestFirst;
  return statement;
}

SqlCondition KindsAndDatesOf(const OperationRequest& request) {
  const std::vector<std::string> kinds = request.ListEntries("kind");
  const std::vector<std::string_view> kind_views(kinds.begin(), kinds.end());
  SqlCondition where = EqualsOneOf("A.kind", kind_views);
  const std::string from = request.Get("view_date1");
  const std::string to = request.Get("view_date2");
  // Bounds inclusive and compared as text, as the dates are stored.
  if (!from.empty() && !to.empty())
    where.And({"A.view_date between ? and ?", {SqlParam::Text(from), SqlParam::Text(to)}});
  return where;
}

}  // namespace qmx
