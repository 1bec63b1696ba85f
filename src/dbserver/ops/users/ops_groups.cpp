/*
 * Implements the group operations as handlers that receive the raw request text and are reached
 * through the table at the end. Each handler calls BeginOperation first, parses the text into
 * fields or key lines, and closes with EndOperation under a fixed answer name, also when it
 * refuses a duplicate. Handlers that return sections open the result before appending to it; the
 * others put their data into the reply fields. Groups live in tbl_group and their members, with
 * Y/N rights, in tbl_group_user.
 */
#include "dbserver/ops/users/ops_groups.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/settings_store.h"
#include "dbserver/ops/users/user_records.h"

namespace qmx {
namespace {

// Members of one group with their names from the directory.
constexpr std::string_view kMembersOfGroup =
    "select gu.*, u.userName as username, u.nickname from tbl_group_user gu "
    "left join tbl_user u on u.userId = gu.userId where gu.groupId = ?";

// The right column that a DataKind asks about; nothing for an unknown kind,
// which then selects no group at all.
std::optional<std::string_view> RightColumn(std::string_view data_kind) {
  // The views point at string literals, which live as long as the program, so they stay valid
  // after the return. Matching is exact in letter case.
  if (data_kind == "Sch") return "chkSch";
  if (data_kind == "Client") return "chkClient";
  if (data_kind == "Suit") return "chkSuit";
  return std::nullopt;
}

// Takes no input, so the request text is left unparsed.
void GetGroupInfo(TDBUse& db, const std::string&) {
  db.BeginOperation();
  // Read first: appending a section uses up the memory table, and the members
  // follow for the first group as the server lists them.
  const SqlResult groups = db.Session().Query("select * from tbl_group");
  // Comes before the first AppendQuerySection, as in GetGroupUser; handlers that append no section
  // do without it.
  db.Result().Open();
  FieldList reply;
  reply.Set("Group", std::to_string(db.AppendQuerySection("select * from tbl_group")));
  // Without groups there is no first group to expand, and the reply lacks the "User" field.
  if (!groups.rows.empty()) {
    const SqlParam group[] = {SqlParam::Text(ColumnText(groups, 0, "groupId"))};
    reply.Set("User", std::to_string(db.AppendQuerySection(kMembersOfGroup, group)));
  }
  db.EndOperation("getGroupInfo", reply.Text());
}

void GetGroupUser(TDBUse& db, const std::string& field_value) {
  db.BeginOperation();
  const FieldList fields = FieldList::FromText(field_value);
  // An id that matches no group still yields a "User" field, for a section without member rows.
  const SqlParam group[] = {SqlParam::Text(fields.Get("groupId"))};
  db.Result().Open();
  FieldList reply;
  reply.Set("User", std::to_string(db.AppendQuerySection(kMembersOfGroup, group)));
  db.EndOperation("getGroupUser", reply.Text());
}

void GetGroupListFromUser(TDBUse& db, const std::string& field_value) {
  db.BeginOperation();
  const FieldList fields = FieldList::FromText(field_value);
  FieldList reply;
  int count = 0;
  // For a kind other than the three known ones no statement is run, and the reply is nCnt = 0.
  if (const std::optional<std::string_view> right = RightColumn(fields.Get("DataKind"))) {
    const SqlParam user[] = {SqlParam::Text(fields.Get("UserId"))};
    // The column name is joined into the text because SQL cannot bind it as a parameter; the user
    // id is bound. The view is turned into a std::string so that + can be applied.
    const SqlResult groups = db.Session().Query(
        "select g.groupId, g.groupname from tbl_group g join tbl_group_user gu "
        "on gu.groupId = g.groupId where gu.userId = ? and gu." +
            std::string(*right) + " = 'Y'",
        user);
    for (size_t row = 0; row < groups.rows.size(); ++row) {
      // Entries count from 1: two groups become entries 1 and 2, and nCnt ends as 2.
      ++count;
      reply.SetEntry("groupId", count, ColumnText(groups, row, "groupId"));
      reply.SetEntry("groupname", count, ColumnText(groups, row, "groupname"));
    }
  }
  reply.Set("nCnt", std::to_string(count));
  // The answer name is not the request name without its underscore: "_getGroupListFromUser" is
  // answered as "getGroupFromUser". Whoever waits for the reply depends on this spelling.
  db.EndOperation("getGroupFromUser", reply.Text());
}

void GetGroupLawyerAnd(TDBUse& db, const std::string& field_value) {
  db.BeginOperation();
  const FieldList fields = FieldList::FromText(field_value);
  std::vector<UserRecord> users;
  // An unknown kind leaves the user list empty, but the split reply is still written and sent.
  if (const std::optional<std::string_view> right = RightColumn(fields.Get("DataKind"))) {
    const SqlParam group[] = {SqlParam::Text(fields.Get("groupId"))};
    // The inner join leaves out members with no tbl_user row. Columns are prefixed with "u." since
    // both tables have a userId.
    const SqlResult members =
        db.Session().Query("select " + UserRecordColumns("u.") +
                               " from tbl_group_user gu join tbl_user u on u.userId = gu.userId "
                               "where gu.groupId = ? and gu." +
                               std::string(*right) + " = 'Y'",
                           group);
    for (size_t row = 0; row < members.rows.size(); ++row)
      users.push_back(UserRecordAt(members, row));
  }
  FieldList reply;
  WriteUsersSplitByLawyer(reply, users);
  db.EndOperation("getGroupLawyerAnd", reply.Text());
}

// The member rows of a group as the add and edit requests list them.
void InsertMembers(TDBUse& db, const FieldList& fields, const std::string& group_id) {
  // Text that is no whole number counts as 0; zero or a negative count skips the loop and inserts
  // nothing.
  const int count = static_cast<int>(WholeNumber(fields.Get("nCnt")).value_or(0));
  for (int n = 1; n <= count; ++n) {
    // The order of these values must match the column list below, because the placeholders are
    // positional.
    const SqlParam member[] = {SqlParam::Text(fields.GetEntry("userId", n)),
                               SqlParam::Text(group_id),
                               SqlParam::YesNo(ParseBooleanText(fields.GetEntry("chkSuit", n))),
                               SqlParam::YesNo(ParseBooleanText(fields.GetEntry("chkSch", n))),
                               SqlParam::YesNo(ParseBooleanText(fields.GetEntry("chkClient", n))),
                               SqlParam::YesNo(ParseBooleanText(fields.GetEntry("chkAlert", n)))};
    db.Session().Execute(
        "insert into tbl_group_user (userId, groupId, chkSuit, chkSch, chkClient, chkAlert) "
        "values (?, ?, ?, ?, ?, ?)",
        member);
  }
}

// Builds the one-field outcome used by adding and editing, where "Dup" means that nothing was
// written.
std::string RtnReply(std::string_view rtn) {
  FieldList reply;
  reply.Set("Rtn", rtn);
  return reply.Text();
}

void AddGroupUser(TDBUse& db, const std::string& field_value) {
  db.BeginOperation();
  const FieldList fields = FieldList::FromText(field_value);
  const std::string group_id = fields.Get("groupId");
  const SqlParam name[] = {SqlParam::Text(fields.Get("groupname"))};
  // Checked ahead of the inserts and across every grouptype, whereas editing compares with 'DB'
  // groups alone.
  if (!db.Session().Query("select groupId from tbl_group where groupname = ?", name).rows.empty()) {
    db.EndOperation("addGroupUser", RtnReply("Dup"));
    return;
  }
  const SqlParam group[] = {SqlParam::Text(group_id), SqlParam::Text(fields.Get("groupname"))};
  db.Session().Execute("insert into tbl_group (groupId, groupname, grouptype) values (?, ?, 'DB')",
                       group);
  // Uses the requested id again, which ties the member rows to the group row just inserted.
  InsertMembers(db, fields, group_id);
  db.EndOperation("addGroupUser", RtnReply("Ok"));
}

void EditGroupUser(TDBUse& db, const std::string& field_value) {
  db.BeginOperation();
  const FieldList fields = FieldList::FromText(field_value);
  const std::string group_id = fields.Get("groupId");
  const std::string group_name = fields.Get("groupname");
  // Passing the group's own id leaves it out of the search, so keeping the name while changing
  // members is not taken for a duplicate.
  const SqlParam other[] = {SqlParam::Text(group_name), SqlParam::Text(group_id)};
  if (!db.Session()
           .Query("select groupId from tbl_group where grouptype = 'DB' and groupname = ? "
                  "and groupId <> ?",
                  other)
           .rows.empty()) {
    db.EndOperation("editGroupUser", RtnReply("Dup"));
    return;
  }
  const SqlParam rename[] = {SqlParam::Text(group_name), SqlParam::Text(group_id)};
  db.Session().Execute("update tbl_group set groupname = ? where groupId = ?", rename);
  const SqlParam group[] = {SqlParam::Text(group_id)};
  // Clears the old members before the requested ones go in. A request with nCnt = 0 therefore
  // leaves the group empty.
  db.Session().Execute("delete from tbl_group_user where groupId = ?", group);
  InsertMembers(db, fields, group_id);
  db.EndOperation("editGroupUser", RtnReply("Ok"));
}

// Every line is a group id, also the session lines: those match no group.
void DeleteMembersOf(TDBUse& db, const std::vector<std::string>& group_ids, bool with_group) {
  for (const std::string& group_id : group_ids) {
    const SqlParam group[] = {SqlParam::Text(group_id)};
    // The flag separates the two operations: DelGroup drops the group row as well, DelGroupUser
    // leaves it with no members.
    if (with_group) db.Session().Execute("delete from tbl_group where groupId = ?", group);
    db.Session().Execute("delete from tbl_group_user where groupId = ?", group);
  }
}

void DelGroup(TDBUse& db, const std::string& field_value) {
  db.BeginOperation();
  // The request is read as plain lines here, not as named fields.
  DeleteMembersOf(db, KeyLines(field_value), true);
  db.EndOperation("delGroup");
}

void DelGroupUser(TDBUse& db, const std::string& field_value) {
  db.BeginOperation();
  DeleteMembersOf(db, KeyLines(field_value), false);
  db.EndOperation("delGroupUser");
}

// Pairs each request name with its handler. The names are matched as text by callers, so their
// mixed spelling is part of the protocol.
constexpr OperationEntry<TDBUse> kGroupOperations[] = {
    {"_getGroupInfo", GetGroupInfo},
    {"_getGroupUser", GetGroupUser},
    {"_getGroupListFromUser", GetGroupListFromUser},
    {"_getGroupLawyerAnd", GetGroupLawyerAnd},
    {"_addGroupUser", AddGroupUser},
    {"_editGroupUser", EditGroupUser},
    {"_delGroup", DelGroup},
    {"_delGroupUser", DelGroupUser},
};

}  // namespace

// The span refers to a constant with static storage, so callers may keep it.
std::span<const OperationEntry<TDBUse>> GroupOperations() {
  return kGroupOperations;
}

}  // namespace qmx
