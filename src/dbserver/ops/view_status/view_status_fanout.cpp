#include "dbserver/ops/view_status/view_status_fanout.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/day_number.h"
#include "common/guid.h"
#include "common/number_format.h"
#include "common/packed_lines.h"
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

std::vector<std::string> UserIds(MySqlSession& session, const SqlText& sql,
                                 std::span<const SqlParam> params) {
  const SqlResult result = session.Query(sql, params);
  std::vector<std::string> users;
  for (const auto& row : result.rows) users.push_back(row[0].value_or(""));
  return users;
}

// Who gets the items (`for_alerts` false) or the alerts of the batch.
std::vector<std::string> Recipients(MySqlSession& session, const ViewStatusBatch& batch,
                                    bool for_alerts) {
  if (batch.view_type == "ALL") return UserIds(session, "select distinct userId from tbl_user", {});
  if (batch.view_type == "GRP") {
    const std::optional<SqlText> right = RightCondition(batch.data_kind);
    if (!right) return {};
    const SqlParam group[] = {SqlParam::Text(batch.view_group)};
    return UserIds(session,
                   "select distinct userId from tbl_group_user where groupId = ? and " + *right +
                       (for_alerts ? SqlText(" and chkAlert = 'Y'") : SqlText()),
                   group);
  }
  return {batch.write_user};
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

// Deletes the rows of both tables whose `column` is one of `keys`.
void DeleteByKeys(MySqlSession& session, std::span<const SqlFixed> tables, SqlFixed column,
                  std::span<const std::string> keys) {
  for (const std::string& key : keys) {
    const SqlParam param[] = {SqlParam::Text(key)};
    for (SqlFixed table : tables)
      session.Execute("delete from " + table + " where " + column + " = ?", param);
  }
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
  if (!batch.items.empty()) {
    const std::vector<std::string> recipients = Recipients(session, batch, false);
    std::vector<SqlParam> values;
    for (const ViewStatusItem& item : batch.items) {
      const std::string content = UnpackLines(item.content);
      for (const std::string& user : recipients) {
        for (const std::string* value :
             {&item.view_key, &item.view_date, &item.kind, &item.subject, &content, &item.rela_key,
              &item.suit_key, &item.client_key, &user})
          values.push_back(SqlParam::Text(*value));
      }
    }
    InsertRows(session,
               "insert into tbl_view_status (view_key, view_date, kind, subject, content, "
               "rela_key, suit_key, client_key, write_user) values",
               9, values);
  }

  // Compared as text: an empty end is always past.
  const std::string now = NowMinuteText();
  std::vector<const ViewStatusAlert*> due;
  for (const ViewStatusAlert& alert : batch.alerts) {
    if (now > alert.alram_end) continue;
    try {
      ParseDateTimeText(alert.alram_start);
    } catch (const DateError&) {
      continue;
    }
    due.push_back(&alert);
  }
  if (due.empty()) return;
  const std::vector<std::string> recipients = Recipients(session, batch, true);
  std::vector<SqlParam> values;
  for (const ViewStatusAlert* alert : due) {
    for (const std::string& user : recipients) {
      for (const std::string& value :
           {NewGuidText(), alert->view_key, alert->rela_key, alert->alram_start, alert->alram_end,
            alert->suit_key, user, std::string("N")})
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
  for (const std::string& key : view_keys) {
    const SqlParam params[] = {SqlParam::Text(user), SqlParam::Text(key)};
    session.Execute("delete from tbl_view_status where write_user = ? and view_key = ?", params);
    session.Execute("delete from tbl_alert_status where view_user = ? and view_key = ?", params);
  }
}

}  // namespace qmx
