#include "dbserver/ops/view_status/view_status_fanout.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/guid.h"
#include "common/number_format.h"
#include "common/packed_lines.h"
#include "office/office_tables.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// Rows per INSERT: one statement for a usual fan-out, far below the
// server's limit of markers for a large one.
constexpr size_t kRowsPerInsert = 500;

std::string Numbered(std::string_view name, size_t n) {
  return std::string(name) + std::to_string(n);
}

size_t CountField(const FieldList& fields, std::string_view name) {
  return static_cast<size_t>(std::max<int64_t>(0, WholeNumber(fields.Get(name)).value_or(0)));
}

// The right a group member needs for a record kind; none when the kind has
// no right (then a group has no recipients).
std::optional<SqlText> RightCondition(std::string_view data_kind) {
  if (data_kind == kDataKindSuit) return SqlText("chkSuit = 'Y'");
  if (data_kind == kDataKindSchedule) return SqlText("chkSch = 'Y'");
  return std::nullopt;
}

// Who gets the items, and which of them also get the alerts.
struct Recipients {
  std::vector<std::string> items;
  std::vector<std::string> alerts;
};

// One read for both lists, so that a change of the group between two reads
// cannot give an alert to a user who got no item.
Recipients ReadRecipients(MySqlSession& session, const ViewStatusBatch& batch) {
  Recipients recipients;
  if (batch.view_type == "ALL") {
    const SqlResult users = session.Query("select distinct userId from tbl_user");
    for (const auto& row : users.rows) recipients.items.push_back(row[0].value_or(""));
    recipients.alerts = recipients.items;
  } else if (batch.view_type == "GRP") {
    const std::optional<SqlText> right = RightCondition(batch.data_kind);
    if (!right) return recipients;
    const SqlParam group[] = {SqlParam::Text(batch.view_group)};
    // A user listed twice takes alerts when one of the memberships does.
    const SqlResult members = session.Query(
        "select userId, max(chkAlert = 'Y') from tbl_group_user where groupId = ? and " + *right +
            " group by userId order by userId",
        group);
    for (const auto& row : members.rows) {
      recipients.items.push_back(row[0].value_or(""));
      if (row[1].value_or("0") != "0") recipients.alerts.push_back(row[0].value_or(""));
    }
  } else {
    recipients.items = {batch.write_user};
    recipients.alerts = recipients.items;
  }
  return recipients;
}

// Inserts `rows` rows of `columns` values each, kRowsPerInsert at a time.
void InsertRows(MySqlSession& session, const SqlText& head, size_t columns,
                const std::vector<SqlParam>& values) {
  SqlText row_marks = "(?";
  for (size_t i = 1; i < columns; ++i) row_marks += ", ?";
  row_marks += ")";
  const size_t rows = values.size() / columns;
  for (size_t first = 0; first < rows; first += kRowsPerInsert) {
    const size_t count = std::min(kRowsPerInsert, rows - first);
    SqlText sql = head;
    for (size_t i = 0; i < count; ++i) sql += (i == 0 ? SqlText(" ") : SqlText(", ")) + row_marks;
    session.Execute(sql, std::span(values).subspan(first * columns, count * columns));
  }
}

// Deletes the rows of `tables` whose `column` is one of `keys`, one
// statement per table; the request's bound on its keys keeps the markers
// of one statement well below the server's limit.
void DeleteByKeys(MySqlSession& session, std::span<const SqlFixed> tables, SqlFixed column,
                  std::span<const std::string> keys) {
  if (keys.empty()) return;
  const SqlCondition listed = InList(column, keys);
  for (SqlFixed table : tables)
    session.Execute("delete from " + table + " where " + listed.text, listed.params);
}

// The alert moments are TIMESTAMP columns, which end in January 2038 (a
// day is left for the machine's time zone).
constexpr std::string_view kLastAlertMoment = "2038-01-18 23:59";

bool FitsAlertTable(const std::string& moment) {
  return ReadDateTime(moment) && moment <= kLastAlertMoment;
}

constexpr SqlFixed kBothTables[] = {"tbl_view_status", "tbl_alert_status"};

}  // namespace

ViewStatusBatch ViewStatusBatchFromFields(const FieldList& fields) {
  ViewStatusBatch batch;
  batch.data_kind = fields.Get("DataKind");
  batch.view_type = fields.Get("view_type");
  batch.view_group = fields.Get("view_group");
  batch.write_user = fields.Get("write_user");
  const size_t items = CountField(fields, "nCnt");
  for (size_t n = 1; n <= items; ++n) {
    batch.items.push_back({.view_key = fields.Get(Numbered("view_key", n)),
                           .view_date = fields.Get(Numbered("view_date", n)),
                           .kind = fields.Get(Numbered("kind", n)),
                           .subject = fields.Get(Numbered("subject", n)),
                           .content = fields.Get(Numbered("content", n)),
                           .rela_key = fields.Get(Numbered("rela_key", n)),
                           .suit_key = fields.Get(Numbered("suit_key", n)),
                           .client_key = fields.Get(Numbered("client_key", n))});
  }
  const size_t alerts = CountField(fields, "aCnt");
  for (size_t n = 1; n <= alerts; ++n) {
    batch.alerts.push_back({.view_key = fields.Get(Numbered("view_key", n)),
                            .rela_key = fields.Get(Numbered("rela_key", n)),
                            .alram_start = fields.Get(Numbered("alram_start", n)),
                            .alram_end = fields.Get(Numbered("alram_end", n)),
                            .suit_key = fields.Get(Numbered("suit_key", n))});
  }
  return batch;
}

void AddViewStatus(MySqlSession& session, const ViewStatusBatch& batch) {
  if (batch.items.empty() && batch.alerts.empty()) return;
  const Recipients recipients = ReadRecipients(session, batch);

  // The items' own subjects may be longer (a progress entry's holds 50):
  // the entry shows what the column holds rather than fail the whole write.
  static const size_t subject_length = DeclaredTextLength("tbl_view_status", "subject").value();
  std::vector<SqlParam> values;
  for (const ViewStatusItem& item : batch.items) {
    const std::string content = UnpackLines(item.content);
    const std::string subject(Cp949Prefix(item.subject, subject_length));
    for (const std::string& user : recipients.items) {
      for (const std::string* value :
           {&item.view_key, &item.view_date, &item.kind, &subject, &content, &item.rela_key,
            &item.suit_key, &item.client_key, &user})
        values.push_back(SqlParam::Text(*value));
    }
  }
  InsertRows(session,
             "insert into tbl_view_status (view_key, view_date, kind, subject, content, "
             "rela_key, suit_key, client_key, write_user) values",
             9, values);

  // Compared as text: an empty end is always past.
  const std::string now = NowMinuteText();
  values.clear();
  for (const ViewStatusAlert& alert : batch.alerts) {
    // Both ends must read, and fit the table's TIMESTAMP columns: anything
    // else would fail the whole request after its rows were written. An
    // alert without a view key could never be deleted and would ring for
    // ever.
    if (alert.view_key.empty() || now > alert.alram_end || !FitsAlertTable(alert.alram_start) ||
        !FitsAlertTable(alert.alram_end))
      continue;
    for (const std::string& user : recipients.alerts) {
      for (const std::string& value :
           {NewGuidText(), alert.view_key, alert.rela_key, alert.alram_start, alert.alram_end,
            alert.suit_key, user, std::string("N")})
        values.push_back(SqlParam::Text(value));
    }
  }
  InsertRows(session,
             "insert into tbl_alert_status (alert_key, view_key, rela_key, alram_start, "
             "alram_end, suit_key, view_user, chk) values",
             8, values);
}

void DeleteViewStatusOfItems(MySqlSession& session, std::span<const std::string> rela_keys) {
  DeleteByKeys(session, kBothTables, "rela_key", rela_keys);
}

void DeleteViewStatusOfSuits(MySqlSession& session, std::span<const std::string> suit_keys) {
  DeleteByKeys(session, kBothTables, "suit_key", suit_keys);
}

void DeleteAlerts(MySqlSession& session, std::span<const std::string> alert_keys) {
  constexpr SqlFixed kAlertTable[] = {"tbl_alert_status"};
  DeleteByKeys(session, kAlertTable, "alert_key", alert_keys);
}

void DeleteViewStatusOfUser(MySqlSession& session, const std::string& user,
                            std::span<const std::string> view_keys) {
  if (view_keys.empty()) return;
  SqlCondition mine = InList("view_key", view_keys);
  mine.params.insert(mine.params.begin(), SqlParam::Text(user));
  session.Execute("delete from tbl_view_status where write_user = ? and " + mine.text, mine.params);
  session.Execute("delete from tbl_alert_status where view_user = ? and " + mine.text, mine.params);
}

}  // namespace qmx
