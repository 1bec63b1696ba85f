#include "dbserver/ops/users/logins.h"

#include <array>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "common/office_passwords.h"
#include "common/settings_store.h"
#include "common/wire_codec.h"
#include "dbserver/runner/logon_facts.h"
#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The user's columns a successful login returns, before the rights.
constexpr std::array<std::string_view, 6> kLoginColumns = {"user_id", "nickname",  "mobile",
                                                           "phone",   "group_key", "level"};
constexpr std::array<std::string_view, 3> kRightColumns = {"db_view", "db_edit", "db_del"};
constexpr std::array<std::string_view, 2> kServerColumns = {"real_Ip", "gost_Ip"};
// A database counts as an office database when this is its last table.
constexpr std::string_view kOfficeLastTable = "tbl_view_status";

bool YesColumn(const SqlResult& result, size_t row, std::string_view column) {
  return ColumnText(result, row, column) == "Y";
}

// Letter case counts: the unscrambled text must equal the request's exactly.
// The settings were read once at start-up and live in the handler's context.
bool PasswordMatches(const TDBUse& db, std::string_view scrambled, std::string_view cust_code,
                     std::string_view password) {
  return UnscrambleOfficePassword(db.Context().settings, cust_code, scrambled) == password;
}

// The message server admits a message-port login only after one of these;
// called once the password has matched, so a refused login leaves no fact.
void RecordLogOn(const TDBUse& db, std::string_view user_id) {
  if (db.Context().logon_facts && !db.PeerAddress.empty()) {
    db.Context().logon_facts->Record(user_id, db.PeerAddress, LogonFacts::Clock::now());
  }
}

}  // namespace

void LogIn(TDBUse& db, const OperationRequest& request) {
  const SqlParam user[] = {SqlParam::Text(request.Get("user_id"))};
  const SqlResult rows =
      db.Session().Query("select * from tbl_qmb_userinfo where user_id = ?", user);
  if (rows.rows.empty()) {
    db.EndOperation("ErrorUser");
    return;
  }
  const std::string cust_code = ColumnText(rows, 0, "cust_code");
  FieldList reply;
  reply.Set("cust_code", cust_code);
  if (!PasswordMatches(db, ColumnText(rows, 0, "user_pw"), cust_code, request.Get("user_pw"))) {
    db.EndOperation("ErrorPw", reply.Text());
    return;
  }
  WriteColumns(reply, rows, 0, kLoginColumns, kLoginColumns);
  for (std::string_view right : kRightColumns)
    reply.Set(right, BooleanText(YesColumn(rows, 0, right)));
  RecordLogOn(db, ColumnText(rows, 0, "user_id"));
  // A failing section still answers "LogOn", with an empty text.
  db.Answer();
  const SqlParam others[] = {SqlParam::Text(cust_code),
                             SqlParam::Text(ColumnText(rows, 0, "user_id"))};
  db.AppendQuerySection(
      "select user_id, nickname, phone, mobile from tbl_qmb_userinfo "
      "where cust_code = ? and user_id <> ?",
      others);
  db.Answer(reply.Text());
}

void AdLogIn(TDBUse& db, const OperationRequest& request) {
  const std::string cust_code = request.Get("cust_code");
  const SqlParam pair[] = {SqlParam::Text(request.Get("aduser_id")), SqlParam::Text(cust_code)};
  const SqlResult rows = db.Session().Query(
      "select aduser_pw, LocalDB, WanDB from tbl_qmb_customer "
      "where aduser_id = ? and cust_code = ?",
      pair);
  if (rows.rows.empty()) {
    db.EndOperation("ErrorUser");
    return;
  }
  if (!PasswordMatches(db, ColumnText(rows, 0, "aduser_pw"), cust_code, request.Get("aduser_pw"))) {
    db.EndOperation("ErrorPw");
    return;
  }
  RecordLogOn(db, request.Get("aduser_id"));
  FieldList reply;
  reply.Set("LocalDB", BooleanText(YesColumn(rows, 0, "LocalDB")));
  reply.Set("WanDB", BooleanText(YesColumn(rows, 0, "WanDB")));
  db.Answer(reply.Text());
}

void IpGetDsQmb(TDBUse& db, const OperationRequest& request) {
  const SqlParam office[] = {SqlParam::Text(request.Get("cust_code"))};
  const SqlResult rows = db.Session().Query(
      "select real_Ip, gost_Ip from tbl_qmb_serverinfo where cust_code = ?", office);
  FieldList reply;
  if (!rows.rows.empty()) WriteColumns(reply, rows, 0, kServerColumns, kServerColumns);
  db.Answer(reply.Text());
}

// Leading and trailing blanks and control characters dropped; code page 949
// bytes are never below 0x21, so Korean names stay whole.
void AdLocalDb(TDBUse& db, const OperationRequest&) {
  const SqlResult databases = db.Session().Query("Show DataBases");
  std::string list;
  for (size_t row = 0; row < databases.rows.size(); ++row) {
    const std::string name(Trim(databases.rows[row][0].value_or("")));
    db.Session().Execute("use " + QuoteIdentifier(name));
    // The server lists the tables in alphabetical order.
    const SqlResult tables = db.Session().Query("show Tables");
    if (!tables.rows.empty() && tables.rows.back()[0] == kOfficeLastTable) list += name + "%";
  }
  FieldList reply;
  if (!list.empty()) reply.Set("DBList", list);
  db.Answer(reply.Text());
}

}  // namespace qmx
