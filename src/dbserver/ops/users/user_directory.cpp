/*
 * Reads the user directory in tbl_user and returns it as a single user, a numbered list, a list
 * split by lawyers, a raw section or a full office overview. Office details have no table of their
 * own here: they are taken from the first user row. The two list requests share UserListReply and
 * differ in its split flag, while GetFirmStrings uses shorter field names and adds the requesting
 * user's groups with their members. The column arrays decide which values leave the database row,
 * and in what order.
 */
#include "dbserver/ops/users/user_directory.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/settings_store.h"
#include "dbserver/ops/users/user_records.h"

namespace qmx {
namespace {

// The office details that every directory row repeats, as the lists name them.
constexpr std::array<std::string_view, 14> kFirmColumns = {
    "firm_owner", "firm_name",  "firm_phone",  "firm_mobile", "firm_fax",
    "firm_pos1",  "firm_pos2",  "firm_addr_1", "firm_addr_2", "tax_name",
    "tax_addr_1", "tax_addr_2", "tax_status",  "tax_item"};

// The overview names them shortly, and adds the tax number.
constexpr std::array<std::string_view, 15> kFirmShortColumns = {
    "firm_owner", "firm_name",  "firm_phone",  "firm_mobile", "firm_fax",
    "firm_pos1",  "firm_pos2",  "firm_addr_1", "firm_addr_2", "tax_name",
    "tax_num",    "tax_addr_1", "tax_addr_2",  "tax_status",  "tax_item"};
// Paired by position with kFirmShortColumns: the eleventh entry, "tnum", carries tax_num.
// Inserting or moving a name in one array requires the same change in the other.
constexpr std::array<std::string_view, 15> kFirmShortNames = {
    "fowner",  "fname", "fphone", "fmobile", "ffax",    "fpos1",   "fpos2", "faddr_1",
    "faddr_2", "tname", "tnum",   "taddr_1", "taddr_2", "tstatus", "titem"};

// Mixes office columns with the user's own, since both sit in the same row. Each name serves as
// column and as reply field.
constexpr std::array<std::string_view, 22> kUserInfoColumns = {
    "firm_owner", "firm_name",   "firm_phone",  "firm_mobile", "firm_fax",  "firm_pos1",
    "firm_pos2",  "firm_addr_1", "firm_addr_2", "tax_name",    "tax_owner", "tax_num",
    "tax_addr_1", "tax_addr_2",  "tax_status",  "tax_item",    "userId",    "nickname",
    "mobile",     "linenum",     "postion",     "email"};

// The short counterparts of kUserFieldNames, used by the overview for each user entry.
constexpr UserFieldNames kOverviewFieldNames{"uId", "un", "nn", "ml", "ln", "pn", "el"};

// Keeps the row order of the result, which later fixes the entry numbers.
std::vector<UserRecord> UserRecords(const SqlResult& result) {
  std::vector<UserRecord> users;
  for (size_t row = 0; row < result.rows.size(); ++row) users.push_back(UserRecordAt(result, row));
  return users;
}

// The office details of the first row when asked for, then the users; an
// empty directory gives an empty reply. `split` separates the lawyers.
std::string UserListReply(TDBUse& db, const OperationRequest& request, bool split) {
  const SqlResult result = db.Session().Query("select * from tbl_user");
  FieldList reply;
  // Leaves before any count is set, so an empty directory is recognised by the missing nCnt, not
  // by a zero.
  if (result.rows.empty()) return reply.Text();
  if (ParseBooleanText(request.Get("Firm")))
    WriteColumns(reply, result, 0, kFirmColumns, kFirmColumns);
  const std::vector<UserRecord> users = UserRecords(result);
  if (split) {
    WriteUsersSplitByLawyer(reply, users);
  } else {
    // The index starts at 0 but entries at 1, so users[0] is written as entry 1 and nCnt equals
    // the last entry number.
    for (size_t i = 0; i < users.size(); ++i)
      WriteUserRecord(reply, kUserFieldNames, static_cast<int>(i + 1), users[i]);
    reply.Set("nCnt", std::to_string(users.size()));
  }
  return reply.Text();
}

}  // namespace

void GetUserInfo(TDBUse& db, const OperationRequest& request) {
  const SqlParam params[] = {SqlParam::Text(request.Get("userId"))};
  const SqlResult result = db.Session().Query("select * from tbl_user where userId = ?", params);
  FieldList reply;
  // An unknown userId gives an empty reply, not an error.
  if (!result.rows.empty()) WriteColumns(reply, result, 0, kUserInfoColumns, kUserInfoColumns);
  db.Answer(reply.Text());
}

void GetAllUserStrings(TDBUse& db, const OperationRequest& request) {
  db.Answer(UserListReply(db, request, false));
}

void GetAllLawyerAnd(TDBUse& db, const OperationRequest& request) {
  db.Answer(UserListReply(db, request, true));
}

// All rows and columns of the user directory as one section, its size under "User".
void GetAllUserMdb(TDBUse& db, const OperationRequest&) {
  const uint64_t size = db.AppendQuerySection("select * from tbl_user");
  FieldList reply;
  reply.Set("User", std::to_string(size));
  db.Answer(reply.Text());
}

// The office, its users, the requesting user's groups and their members.
void GetFirmStrings(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  const SqlResult users = db.Session().Query("select * from tbl_user");
  // An empty directory omits the office fields and UCnt, yet the group part below still runs and
  // sets GCnt.
  if (!users.rows.empty()) {
    WriteColumns(reply, users, 0, kFirmShortColumns, kFirmShortNames);
    for (size_t row = 0; row < users.rows.size(); ++row)
      WriteUserRecord(reply, kOverviewFieldNames, static_cast<int>(row + 1),
                      UserRecordAt(users, row));
    reply.Set("UCnt", std::to_string(users.rows.size()));
  }

  // The groups are those the user belongs to, whatever rights the membership carries.
  const SqlParam user[] = {SqlParam::Text(request.Get("UserId"))};
  const SqlResult groups = db.Session().Query(
      "select g.groupId, g.groupname from tbl_group g join tbl_group_user gu "
      "on gu.groupId = g.groupId where gu.userId = ?",
      user);
  for (size_t row = 0; row < groups.rows.size(); ++row) {
    reply.SetEntry("GI", static_cast<int>(row + 1), ColumnText(groups, row, "groupId"));
    reply.SetEntry("GN", static_cast<int>(row + 1), ColumnText(groups, row, "groupname"));
  }
  reply.Set("GCnt", std::to_string(groups.rows.size()));

  // Runs on across groups instead of restarting: groups with 2 and 3 members fill entries 1 to 2
  // and 3 to 5. GUGId tells which group an entry belongs to.
  int written = 0;
  for (size_t row = 0; row < groups.rows.size(); ++row) {
    const SqlParam group[] = {SqlParam::Text(ColumnText(groups, row, "groupId"))};
    const SqlResult members = db.Session().Query(
        "select groupId, userId, chkSuit, chkSch, chkClient from tbl_group_user "
        "where groupId = ?",
        group);
    for (size_t m = 0; m < members.rows.size(); ++m) {
      ++written;
      reply.SetEntry("GUGId", written, ColumnText(members, m, "groupId"));
      reply.SetEntry("GUUId", written, ColumnText(members, m, "userId"));
      // The stored 'Y' becomes boolean text; any other value, null included, counts as no.
      reply.SetEntry("GUSu", written, BooleanText(ColumnText(members, m, "chkSuit") == "Y"));
      reply.SetEntry("GUSc", written, BooleanText(ColumnText(members, m, "chkSch") == "Y"));
      reply.SetEntry("GUCl", written, BooleanText(ColumnText(members, m, "chkClient") == "Y"));
    }
    // Holds the running total, 2 and then 5 in the example above. If none of the groups has
    // members, the field is absent.
    if (!members.rows.empty()) reply.Set("GUCnt", std::to_string(written));
  }
  db.Answer(reply.Text());
}

}  // namespace qmx
