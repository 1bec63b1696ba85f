#include "dbserver/isam/ops_isam_lookups.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/wire_codec.h"
#include "dbserver/isam/isam_comma_list.h"
#include "sql/sql_text.h"
#include "sql/sql_values.h"

namespace qmx {
namespace {

constexpr SqlFixed kCourts = "tbl_qmb_scourt";
constexpr SqlFixed kProsecutors = "tbl_qmb_spo";

// A nullable column value as the clients take it: null reads as empty.
std::string_view TextOf(const std::optional<std::string>& value) {
  return value ? std::string_view(*value) : std::string_view();
}

}  // namespace

// Without a city the clients search a village name over the whole country
// and are shown where each one lies, so the code is left out.
void GetAddr(TDBUseIsam& db, const OperationRequest& request) {
  const std::string city = request.Get("city");
  if (city.empty()) {
    const SqlParam params[] = {SqlParam::Text(request.Get("lee"))};
    db.AppendQuerySection(
        "select city, gugun, dong, lee from tbl_qmb_addrcode where lee = ? order by rowid", params);
  } else {
    const SqlParam params[] = {SqlParam::Text(city), SqlParam::Text(request.Get("lee"))};
    db.AppendQuerySection(
        "select code, city, gugun, dong, lee from tbl_qmb_addrcode where city = ? and lee = ? "
        "order by rowid",
        params);
  }
  db.Answer();
}

// Each office is a line named by its value whose text the client shows with
// a "%" after it; the values once more as one comma list fill its choice box.
void GetbValue(TDBUseIsam& db, const OperationRequest& request) {
  const SqlParam params[] = {SqlParam::Text(request.Get("ctrl_loc"))};
  // Only the exact upper-case word names the courts.
  const SqlFixed table = request.Get("loc_kind") == "CI" ? kCourts : kProsecutors;
  const SqlResult rows = db.Store().Query(
      "select control_suit, b_value from " + table + " where ctrl_loc = ? order by rowid", params);
  FieldList reply;
  std::vector<std::string> values;
  for (const auto& row : rows.rows) {
    std::string value(Trim(TextOf(row[1])));
    reply.Set(value, std::string(Trim(TextOf(row[0]))) + "%");
    values.push_back(std::move(value));
  }
  reply.Set("b_value", CommaList(values));
  db.Answer(reply.Text());
}

void GetGubn(TDBUseIsam& db, const OperationRequest& request) {
  const SqlParam params[] = {SqlParam::Text(request.Get("kind_code"))};
  const SqlResult rows = db.Store().Query(
      "select code from tbl_qmb_suitcode where kind_code = ? order by rowid", params);
  FieldList reply;
  for (const auto& row : rows.rows) reply.AddLine(std::string(TextOf(row[0])));
  db.Answer(reply.Text());
}

// The two texts of a link are two forms of one web address; the client
// names the one it opens.
void GetLinkWeb(TDBUseIsam& db, const OperationRequest& request) {
  const SqlParam params[] = {SqlParam::Text(request.Get("code"))};
  const SqlResult rows = db.Store().Query(
      "select jiga, hs from tbl_link where code = ? order by rowid limit 1", params);
  const std::string stype = request.Get("stype");
  std::string link;
  if (!rows.rows.empty()) {
    if (stype == "1") link = TextOf(rows.rows[0][0]);
    if (stype == "0") link = TextOf(rows.rows[0][1]);
  }
  db.Answer(std::move(link));
}

}  // namespace qmx
