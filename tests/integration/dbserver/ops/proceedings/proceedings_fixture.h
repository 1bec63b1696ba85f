// What the proceedings tests share: an office of three users with one group,
// a case that court searches find by its court and number, the requests of
// the hearing, deadline and progress operations, and readings of the rows
// they announce to the users.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "people_test_database.h"
#include "suit_test_rows.h"

namespace qmx::testing {

class ProceedingsFixture : public ::testing::Test {
 protected:
  // Users kim, lee and park. Group g1: kim sees cases and takes alerts, lee
  // sees cases but takes no alerts, park is not a member. Case s1 (kim's,
  // for g1) is 2026가합1234 of 서울중앙지방법원.
  explicit ProceedingsFixture(std::string db_name) : db_(std::move(db_name)) {
    db_.AddUser("kim", "Kim", "P");
    db_.AddUser("lee", "Lee", "P");
    db_.AddUser("park", "Park", "P");
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"}, {"userId", "kim"}, {"chkSuit", "Y"}, {"chkAlert", "Y"}});
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"}, {"userId", "lee"}, {"chkSuit", "Y"}, {"chkAlert", "N"}});
    Seed(db_, "tbl_suits",
         {{"suit_key", "s1"},
          {"suit_name", "대여금"},
          {"b_value", "서울중앙지방법원"},
          {"sn_year", "2026"},
          {"sn_gubn", "가합"},
          {"sn_num", "1234"},
          {"write_user", "kim"},
          {"view_type", "GRP"},
          {"view_group", "g1"}});
  }

  // Today moved by `days`, as dates are written.
  static std::string Day(int days) { return FormatDateText(ParseDateText(TodayText()) + days); }

  // Values from the database in UTF-8: the first column of the first row,
  // and the first column of every row.
  std::string One(const SqlText& sql, std::string_view key) {
    const SqlParam params[] = {SqlParam::Text(key)};
    return Cp949ToUtf8(db_.One(sql, params));
  }
  std::vector<std::string> Column(const SqlText& sql, std::string_view key) {
    const SqlParam params[] = {SqlParam::Text(key)};
    std::vector<std::string> values;
    for (const auto& row : db_.Query(sql, params).rows)
      values.push_back(Cp949ToUtf8(row[0].value_or("")));
    return values;
  }

  std::string Summary(std::string_view column, std::string_view suit_key = "s1") {
    return One("select " + QuoteIdentifier(column) + " from tbl_suits where suit_key = ?",
               suit_key);
  }

  // The users holding a copy of item `rela_key`, one per copy, in order.
  std::vector<std::string> ViewUsers(std::string_view rela_key) {
    return Column("select write_user from tbl_view_status where rela_key = ? order by write_user",
                  rela_key);
  }
  // The alerts of item `rela_key` as "user start-end", in order.
  std::vector<std::string> Alerts(std::string_view rela_key) {
    return Column(
        "select concat(view_user, ' ', date_format(alram_start, '%Y-%m-%d %H:%i'), '-', "
        "date_format(alram_end, '%Y-%m-%d %H:%i')) as alert from tbl_alert_status "
        "where rela_key = ? order by alert",
        rela_key);
  }
  // Alerts of `users` all at one moment.
  static std::vector<std::string> AlertsAt(std::vector<std::string> users,
                                           const std::string& moment) {
    for (std::string& user : users) user += " " + moment + "-" + moment;
    return users;
  }

  static FieldList Visibility(std::string_view view_type, std::string_view view_group = "") {
    FieldList fields;
    fields.Set("write_user", "kim");
    fields.Set("view_type", view_type);
    fields.Set("view_group", view_group);
    return fields;
  }
  static FieldList Hearing(std::string_view key, std::string_view date, std::string_view time,
                           std::string_view view_type = "ALL") {
    FieldList fields = Visibility(view_type, "g1");
    fields.Set("suit_key", "s1");
    fields.Set("judg_key", key);
    fields.Set("judg_date", date);
    fields.Set("judg_time", time);
    fields.Set("judg_kind", Ko("변론기일"));
    fields.Set("judg_place", Ko("제451호 법정"));
    fields.Set("judg_result", Ko("속행"));
    fields.Set("judg_content", Ko("증인신문"));
    return fields;
  }
  static FieldList Deadline(std::string_view key, std::string_view date,
                            std::string_view view_type = "ALL") {
    FieldList fields = Visibility(view_type, "g1");
    fields.Set("suit_key", "s1");
    fields.Set("unch_key", key);
    fields.Set("unch_date", date);
    fields.Set("base_date", Day(0));
    fields.Set("unch_kind", Ko("항소기간"));
    fields.Set("unch_content", Ko("판결 송달"));
    return fields;
  }
  static FieldList ProgressEntry(std::string_view key, std::string_view date,
                                 std::string_view subject) {
    FieldList fields = Visibility("ALL");
    fields.Set("suit_key", "s1");
    fields.Set("moti_key", key);
    fields.Set("moti_date", date);
    fields.Set("subject", Ko(subject));
    return fields;
  }

  PeopleTestDatabase db_;
};

}  // namespace qmx::testing
