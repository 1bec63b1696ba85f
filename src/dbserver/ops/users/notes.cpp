/*
 * Handles notes sent between users, the day's status entries and the alerts that are due. Reading
 * handlers append query sections and reply with the section sizes, except GetTimeMessage, which
 * builds plain lines in memory. The deleting handlers work through the request's key lines, one
 * statement per key. Dates come from the database server, while the moment that decides whether an
 * alert is due comes from the request's scTime.
 */
#include "dbserver/ops/users/notes.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/number_format.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The server's date as the text columns hold it.
constexpr SqlFixed kToday = "date_format(curdate(), '%Y-%m-%d')";

// Selects by recipient: post_user is the column that AddUserNote fills with each addressee.
constexpr SqlFixed kNotesOfUser = "select * from tbl_user_note where post_user = ?";

}  // namespace

void GetMyMessage(TDBUse& db, const OperationRequest& request) {
  // One name serves both queries: as the writer of today's status entries and as the recipient of
  // the notes.
  const SqlParam user[] = {SqlParam::Text(request.Get("write_user"))};
  FieldList reply;
  // The left join keeps a status entry whose suit_key has no row in tbl_suits. kToday is spliced
  // in as an SQL expression; bound as a parameter it would be compared as literal text.
  const uint64_t status = db.AppendQuerySection(
      "select v.*, s.suit_num, s.suit_name, s.suit_client, s.lawyer, s.nomi, s.b_value, "
      "s.control_suit from tbl_view_status v left join tbl_suits s on s.suit_key = v.suit_key "
      "where v.write_user = ? and v.view_date = " +
          kToday,
      user);
  reply.Set("Status", std::to_string(status));
  // Appended after the status section, so the sections follow in the order Status, Msg.
  reply.Set("Msg", std::to_string(db.AppendQuerySection(kNotesOfUser, user)));
  db.Answer(reply.Text());
}

void GetMyNote(TDBUse& db, const OperationRequest& request) {
  const SqlParam user[] = {SqlParam::Text(request.Get("write_user"))};
  FieldList reply;
  reply.Set("Msg", std::to_string(db.AppendQuerySection(kNotesOfUser, user)));
  db.Answer(reply.Text());
}

// One row per recipient named between the "%" marks, empty names skipped.
void AddUserNote(TDBUse& db, const OperationRequest& request) {
  // Unpacked once, as each recipient's row stores the same content.
  const std::string content = UnpackLines(request.Get("content"));
  for (const std::string& recipient : request.ListEntries("post_user")) {
    const SqlParam note[] = {SqlParam::Text(request.Get("send_user")),
                             SqlParam::Text(request.Get("send_name")),
                             SqlParam::Text(request.Get("send_nick")), SqlParam::Text(recipient),
                             SqlParam::Text(content)};
    db.Session().Execute(
        "insert into tbl_user_note (send_user, send_name, send_nick, post_user, send_date, "
        "content, readchk, chk) values (?, ?, ?, ?, " +
            kToday + ", ?, 'N', 'N')",
        note);
  }
  db.Answer();
}

// Every line must be a note number; one bad line deletes nothing.
void DelUserNote(TDBUse& db, const OperationRequest& request) {
  // Parsing is finished before the first delete. With the lines "12" and "x" the second one throws
  // while note 12 is still stored.
  std::vector<int64_t> numbers;
  for (const std::string& line : request.KeyLines()) {
    const std::optional<int64_t> number = WholeNumber(line);
    if (!number) throw std::invalid_argument("a note number is not a whole number");
    numbers.push_back(*number);
  }
  for (int64_t number : numbers) {
    const SqlParam seq[] = {SqlParam::Integer(number)};
    db.Session().Execute("delete from tbl_user_note where seq = ?", seq);
  }
  db.Answer();
}

void GetMyAlertMsg(TDBUse& db, const OperationRequest& request) {
  const std::string user = request.Get("view_user");
  const std::string time = request.Get("scTime");
  // Placeholders are filled by position, hence the repeated values: the user for a.view_user and
  // v.write_user, the time for the start and the end of the window.
  const SqlParam params[] = {SqlParam::Text(user), SqlParam::Text(user), SqlParam::Text(time),
                             SqlParam::Text(time)};
  FieldList reply;
  // Both comparisons include equality, so an alert is listed from its start up to and including
  // its end.
  reply.Set("Alert", std::to_string(db.AppendQuerySection(
                         "select a.alert_key, v.* from tbl_alert_status a join tbl_view_status v "
                         "on v.view_key = a.view_key where a.view_user = ? and v.write_user = ? "
                         "and a.alram_start <= ? and a.alram_end >= ?",
                         params)));
  db.Answer(reply.Text());
}

void DelUserAlert(TDBUse& db, const OperationRequest& request) {
  for (const std::string& key : request.KeyLines()) {
    // Keys are bound as text with no number check, unlike note numbers, so an odd line does not
    // stop the remaining deletions.
    const SqlParam alert[] = {SqlParam::Text(key)};
    db.Session().Execute("delete from tbl_alert_status where alert_key = ?", alert);
  }
  db.Answer();
}

// The users with a due alert, each once whatever the letter case, for the
// message server's reminders.
void GetTimeMessage(TDBUse& db, const OperationRequest& request) {
  const std::string time = request.Get("scTime");
  const SqlParam window[] = {SqlParam::Text(time), SqlParam::Text(time)};
  const SqlResult due = db.Session().Query(
      "select view_user from tbl_alert_status where alram_start <= ? and alram_end >= ?", window);
  std::vector<std::string> users;
  for (size_t row = 0; row < due.rows.size(); ++row) {
    std::string user = ColumnText(due, row, "view_user");
    if (user.empty()) continue;
    bool listed = false;
    // The first spelling met is kept: rows "Kim", "KIM" and "Lee" give the lines "Kim" and "Lee".
    for (const std::string& seen : users) listed = listed || EqualsIgnoreAsciiCase(seen, user);
    if (!listed) users.push_back(std::move(user));
  }
  FieldList reply;
  for (std::string& user : users) reply.AddLine(std::move(user));
  // Follows the user lines and is present even when no alert is due, provided the request gave a
  // time.
  if (!time.empty()) reply.AddLine("scTime=" + time);
  db.Answer(reply.Text());
}

}  // namespace qmx
