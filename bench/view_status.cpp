// The fan-out of a dated item to every user and the two reads over one
// user's view-status entries, through a running DsQMX over TCP, against an
// office database holding many items already fanned out to its users;
// beside each, in the same run, the same rows written or read with SQL on
// one kept session. Prints the p50 of each and the ratio.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_text.h"
#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/guid.h"
#include "office_fill.h"
#include "side_by_side_run.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

using bench::Numbered;
using bench::ParseCount;
using bench::SideBySide;

constexpr std::string_view kUsage =
    "usage: bench_view_status [--port P] [--items N] [--cases N] [--requests N] [--no-fill]\n"
    "Fills the office database dataqmb (through the local account of the settings\n"
    "file; its password from the environment variable QMX_BENCH_MYSQL_PASSWORD),\n"
    "whose users must exist already, with --cases cases (default 1000) and --items\n"
    "hearings, deadlines and progress entries (default 20000) fanned out to every\n"
    "user, and times, through DsQMX on port P (default the setting DsPort), the\n"
    "fan-out of one item with its alert to every user (_addViewStatus, and\n"
    "_addJudg with the hearing around it), _getBetweenDateVS of one month and\n"
    "_findViewStatus of one user, each --requests times (default 20), against the\n"
    "same rows written or read with SQL. --no-fill keeps an earlier run's rows.\n";

constexpr std::string_view kUser = bench::kFillUser;
// The month the day summary covers; the items spread over two years from
// the first of January of the year before.
constexpr std::string_view kMonthStart = "2026-03-01";
constexpr std::string_view kMonthEnd = "2026-03-31";

struct Options : bench::SideBySideOptions {
  int items = 20000;
  int cases = 1000;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  const bool run = bench::ForEachSideBySideOption(
      argc, argv, options, [&](std::string_view name, std::string_view value) {
        if (name == "--items") {
          options.items = ParseCount(value, name, 1, 10000000);
        } else if (name == "--cases") {
          options.cases = ParseCount(value, name, 1, 10000000);
        } else {
          return false;
        }
        return true;
      });
  if (!run) return std::nullopt;
  return options;
}

// ---- filling ---------------------------------------------------------------------

// The item kinds in turn, with the subject each gets.
constexpr bench::FilledItemKind kItemKinds[] = {
    {"재판기일", "변론기일"}, {"불변기일", "항소기간"}, {"사건진행", "준비서면 제출"}};

// The cases and items of `options`, and what was filled.
std::string Fill(MySqlSession& session, const Options& options) {
  const size_t users = session.Query("select distinct userId from tbl_user").rows.size();
  bench::FillCases(session, options.cases);
  bench::FillViewStatus(session, kItemKinds, options.items, options.cases, "2025-01-01", 730);
  return std::to_string(options.cases) + " cases and " + std::to_string(options.items) +
         " items for " + std::to_string(users) + " users";
}

// ---- measuring -------------------------------------------------------------------

// The reply's fields and result bytes together: the fan-out answers with
// neither, the day summary with fields, the search with bytes.
size_t ReplySize(int port, std::string_view proc, std::string_view status,
                 const FieldList& fields) {
  const bench::DsQmxReply reply = bench::DsQmxCall(port, proc, status, fields);
  return reply.fields + reply.bytes;
}

// A hearing three days ahead at 14:00: its alert, at 12:00, lies ahead.
struct NewHearing {
  std::string key = NewGuidText();
  std::string date = bench::DayText(TodayText(), 3);
  std::string time = "14:00";
  std::string alert = date + " 12:00";
};

FieldList FanOutFields(const NewHearing& hearing) {
  FieldList fields;
  fields.Set("DataKind", "Suit");
  fields.Set("view_type", "ALL");
  fields.Set("write_user", std::string(kUser));
  fields.Set("nCnt", "1");
  fields.Set("view_key1", NewGuidText());
  fields.Set("view_date1", hearing.date);
  fields.Set("kind1", Ko("재판기일"));
  fields.Set("subject1", Ko("변론기일"));
  fields.Set("content1", Ko("[기] ") + hearing.date);
  fields.Set("rela_key1", hearing.key);
  fields.Set("suit_key1", Numbered("S", 1));
  fields.Set("aCnt", "1");
  fields.Set("alram_start1", hearing.alert);
  fields.Set("alram_end1", hearing.alert);
  return fields;
}

FieldList HearingFields(const NewHearing& hearing) {
  FieldList fields;
  fields.Set("suit_key", Numbered("S", 1));
  fields.Set("judg_key", hearing.key);
  fields.Set("judg_date", hearing.date);
  fields.Set("judg_time", hearing.time);
  fields.Set("judg_kind", Ko("변론기일"));
  fields.Set("judg_place", Ko("제1호 법정"));
  fields.Set("write_user", std::string(kUser));
  fields.Set("view_type", "ALL");
  return fields;
}

// The fan-out as one client would write it: the users read once, then one
// multi-row INSERT for the entries and one for the alerts.
size_t SqlFanOut(MySqlSession& session) {
  const NewHearing hearing;
  const SqlResult users = session.Query("select distinct userId from tbl_user");
  const std::string view_key = NewGuidText();
  SqlText items =
      "insert into tbl_view_status (view_key, view_date, kind, subject, content, "
      "rela_key, suit_key, client_key, write_user) values ";
  SqlText alerts =
      "insert into tbl_alert_status (alert_key, view_key, rela_key, alram_start, "
      "alram_end, suit_key, view_user, chk) values ";
  std::vector<SqlParam> item_values;
  std::vector<SqlParam> alert_values;
  for (size_t i = 0; i < users.rows.size(); ++i) {
    const std::string user = users.rows[i][0].value_or("");
    items += i == 0 ? SqlText("(?, ?, ?, ?, ?, ?, ?, '', ?)")
                    : SqlText(", (?, ?, ?, ?, ?, ?, ?, '', ?)");
    alerts +=
        i == 0 ? SqlText("(?, ?, ?, ?, ?, ?, ?, 'N')") : SqlText(", (?, ?, ?, ?, ?, ?, ?, 'N')");
    for (const std::string& value :
         {view_key, hearing.date, Ko("재판기일"), Ko("변론기일"), Ko("[기] ") + hearing.date,
          hearing.key, Numbered("S", 1), user})
      item_values.push_back(SqlParam::Text(value));
    for (const std::string& value : {NewGuidText(), view_key, hearing.key, hearing.alert,
                                     hearing.alert, Numbered("S", 1), user})
      alert_values.push_back(SqlParam::Text(value));
  }
  return session.Execute(items, item_values) + session.Execute(alerts, alert_values);
}

std::vector<SideBySide> Measurements(int port, MySqlSession& session) {
  return {
      {"_addViewStatus, ALL, one alert",
       [=] {
         return ReplySize(port, "addViewStatus", "addViewStatus", FanOutFields(NewHearing()));
       },
       [&] { return SqlFanOut(session); }},
      {"_addJudg, ALL",
       [=] { return ReplySize(port, "addJudg", "addJudg", HearingFields(NewHearing())); },
       [&] { return SqlFanOut(session); }},
      {"_getBetweenDateVS, one month",
       [=] {
         FieldList fields;
         fields.Set("StDate", std::string(kMonthStart));
         fields.Set("EdDate", std::string(kMonthEnd));
         fields.Set("kind", "");
         fields.Set("write_user", std::string(kUser));
         return ReplySize(port, "getBetweenDateVS", "getBetweenDateVS", fields);
       },
       [&] {
         return bench::SqlViewStatusRows(session, kUser, " and A.view_date between ? and ?",
                                         {SqlParam::Text(kMonthStart), SqlParam::Text(kMonthEnd)});
       }},
      {"_findViewStatus, one user",
       [=] {
         FieldList fields;
         fields.Set("schCnt", "0");
         fields.Set("write_user", std::string(kUser));
         return ReplySize(port, "findViewStatus", "findViewStatus", fields);
       },
       [&] { return bench::SqlViewStatusRows(session, kUser, "", {}); }},
  };
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_view_status", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  const Options& options = *parsed;
  bench::RunSideBySide(
      options, [&](MySqlSession& session) { return Fill(session, options); }, Measurements,
      "fields+bytes");
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_view_status", qmx::Run, argc, argv);
}
