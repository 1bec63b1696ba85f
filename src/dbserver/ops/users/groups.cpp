/*
 * Answers the requests about user groups, kept as tbl_group rows with their members in
 * tbl_group_user. Each handler takes its input from the parsed request, binds it to statement
 * parameters and finishes with one db.Answer. Two ways of returning rows are in use: appended
 * query sections whose sizes go into the reply, or numbered reply entries built row by row. Adding
 * and editing share InsertMembers, and both deletions share DeleteMembersOf, so a change to the
 * member columns belongs in those helpers and in the queries that test the rights.
 */
#include "dbserver/ops/users/groups.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/number_format.h"
#include "common/settings_store.h"
#include "dbserver/ops/users/user_records.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// Members of one group with their names from the directory.
constexpr SqlFixed kMembersOfGroup =
    "select gu.*, u.userName as username, u.nickname from tbl_group_user gu "
    "left join tbl_user u on u.userId = gu.userId where gu.groupId = ?";

// The right column that a DataKind asks about; nothing for an unknown kind,
// which then selects no group at all.
std::optional<SqlFixed> RightColumn(std::string_view data_kind) {
  // The comparison is exact, so "sch" or an empty kind gives no column. Callers splice the result
  // into the statement text, because a column name cannot be bound as a parameter; request text
  // itself never becomes part of the SQL.
  if (data_kind == "Sch") return SqlFixed("chkSch");
  if (data_kind == "Client") return SqlFixed("chkClient");
  if (data_kind == "Suit") return SqlFixed("chkSuit");
  return std::nullopt;
}

// The member rows of a group as the add and edit requests list them.
void InsertMembers(TDBUse& db, const FieldList& request, const std::string& group_id) {
  // When nCnt holds no whole number the count falls back to 0, and the group is left without
  // member rows.
  const int count = static_cast<int>(WholeNumber(request.Get("nCnt")).value_or(0));
  for (int n = 1; n <= count; ++n) {
    // Entries are numbered from 1: with nCnt = 2 the loop reads userId and the four rights for
    // entries 1 and 2. The array follows the column order of the insert, since its placeholders
    // are filled by position.
    const SqlParam member[] = {SqlParam::Text(request.GetEntry("userId", n)),
                               SqlParam::Text(group_id),
                               SqlParam::YesNo(ParseBooleanText(request.GetEntry("chkSuit", n))),
                               SqlParam::YesNo(ParseBooleanText(request.GetEntry("chkSch", n))),
                               SqlParam::YesNo(ParseBooleanText(request.GetEntry("chkClient", n))),
                               SqlParam::YesNo(ParseBooleanText(request.GetEntry("chkAlert", n)))};
    db.Session().Execute(
        "insert into tbl_group_user (userId, groupId, chkSuit, chkSch, chkClient, chkAlert) "
        "values (?, ?, ?, ?, ?, ?)",
        member);
  }
}

// Carries the outcome of an add or edit. A refused name is an ordinary answer too, so the
// requester has to look at Rtn to tell "Dup" from "Ok".
std::string RtnReply(std::string_view rtn) {
  FieldList reply;
  reply.Set("Rtn", rtn);
  return reply.Text();
}

// Every line is a group id, also the session lines: those match no group.
void DeleteMembersOf(TDBUse& db, const std::vector<std::string>& group_ids, bool with_group) {
  for (const std::string& group_id : group_ids) {
    const SqlParam group[] = {SqlParam::Text(group_id)};
    // Without with_group the tbl_group row stays and the group merely loses its members.
    if (with_group) db.Session().Execute("delete from tbl_group where groupId = ?", group);
    db.Session().Execute("delete from tbl_group_user where groupId = ?", group);
  }
}

}  // namespace

void GetGroupInfo(TDBUse& db, const OperationRequest&) {
  // Read first: appending a section uses up the memory table, and the members
  // follow for the first group as the server lists them.
  const SqlResult groups = db.Session().Query("select * from tbl_group");
  FieldList reply;
  // The same select runs a second time here, now as a section; the rows read above serve to find
  // the first group.
  reply.Set("Group", std::to_string(db.AppendQuerySection("select * from tbl_group")));
  // With no groups at all the reply has "Group" but no "User" field.
  if (!groups.rows.empty()) {
    const SqlParam group[] = {SqlParam::Text(ColumnText(groups, 0, "groupId"))};
    reply.Set("User", std::to_string(db.AppendQuerySection(kMembersOfGroup, group)));
  }
  db.Answer(reply.Text());
}

// The left join keeps a membership whose user is absent from tbl_user, with null name columns. A
// group without members still gets its "User" field.
void GetGroupUser(TDBUse& db, const OperationRequest& request) {
  const SqlParam group[] = {SqlParam::Text(request.Get("groupId"))};
  FieldList reply;
  reply.Set("User", std::to_string(db.AppendQuerySection(kMembersOfGroup, group)));
  db.Answer(reply.Text());
}

void GetGroupListFromUser(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  int count = 0;
  // An unknown kind skips the query and is answered with nCnt = 0, the same as a user who has the
  // right in no group.
  if (const std::optional<SqlFixed> right = RightColumn(request.Get("DataKind"))) {
    const SqlParam user[] = {SqlParam::Text(request.Get("UserId"))};
    const SqlResult groups = db.Session().Query(
        "select g.groupId, g.groupname from tbl_group g join tbl_group_user gu "
        "on gu.groupId = g.groupId where gu.userId = ? and gu." +
            *right + " = 'Y'",
        user);
    for (size_t row = 0; row < groups.rows.size(); ++row) {
      // Raised before use, so the first group becomes entry 1 and the final value doubles as nCnt.
      ++count;
      reply.SetEntry("groupId", count, ColumnText(groups, row, "groupId"));
      reply.SetEntry("groupname", count, ColumnText(groups, row, "groupname"));
    }
  }
  reply.Set("nCnt", std::to_string(count));
  db.Answer(reply.Text());
}

// Unlike the member sections above, this inner join drops members that have no directory row, as
// there would be no user record to build.
void GetGroupLawyerAnd(TDBUse& db, const OperationRequest& request) {
  std::vector<UserRecord> users;
  if (const std::optional<SqlFixed> right = RightColumn(request.Get("DataKind"))) {
    const SqlParam group[] = {SqlParam::Text(request.Get("groupId"))};
    // The "u." prefix is needed because userId exists in both joined tables. UserRecordAt later
    // picks its values out of the columns selected here.
    const SqlResult members =
        db.Session().Query("select " + UserRecordColumns("u.") +
                               " from tbl_group_user gu join tbl_user u on u.userId = gu.userId "
                               "where gu.groupId = ? and gu." +
                               *right + " = 'Y'",
                           group);
    for (size_t row = 0; row < members.rows.size(); ++row)
      users.push_back(UserRecordAt(members, row));
  }
  FieldList reply;
  WriteUsersSplitByLawyer(reply, users);
  db.Answer(reply.Text());
}

void AddGroupUser(TDBUse& db, const OperationRequest& request) {
  const std::string group_id = request.Get("groupId");
  const SqlParam name[] = {SqlParam::Text(request.Get("groupname"))};
  // Looks at the names of all groups, whatever their grouptype, and runs before the first insert,
  // so a "Dup" answer leaves both tables unchanged.
  if (!db.Session().Query("select groupId from tbl_group where groupname = ?", name).rows.empty()) {
    db.Answer(RtnReply("Dup"));
    return;
  }
  // The id is supplied by the request, not generated here, and the member rows below refer to the
  // same value.
  const SqlParam group[] = {SqlParam::Text(group_id), SqlParam::Text(request.Get("groupname"))};
  db.Session().Execute("insert into tbl_group (groupId, groupname, grouptype) values (?, ?, 'DB')",
                       group);
  InsertMembers(db, request, group_id);
  db.Answer(RtnReply("Ok"));
}

void EditGroupUser(TDBUse& db, const OperationRequest& request) {
  const std::string group_id = request.Get("groupId");
  const std::string group_name = request.Get("groupname");
  // The second value excludes the group being edited; otherwise saving it under its unchanged name
  // would find itself and answer "Dup".
  const SqlParam other[] = {SqlParam::Text(group_name), SqlParam::Text(group_id)};
  if (!db.Session()
           .Query("select groupId from tbl_group where grouptype = 'DB' and groupname = ? "
                  "and groupId <> ?",
                  other)
           .rows.empty()) {
    db.Answer(RtnReply("Dup"));
    return;
  }
  const SqlParam rename[] = {SqlParam::Text(group_name), SqlParam::Text(group_id)};
  db.Session().Execute("update tbl_group set groupname = ? where groupId = ?", rename);
  const SqlParam group[] = {SqlParam::Text(group_id)};
  // The stored members are replaced as a whole, so the request must list everyone who is to stay.
  // Inserting without this delete would leave removed members in place and old rights beside new
  // ones.
  db.Session().Execute("delete from tbl_group_user where groupId = ?", group);
  InsertMembers(db, request, group_id);
  db.Answer(RtnReply("Ok"));
}

void DelGroup(TDBUse& db, const OperationRequest& request) {
  DeleteMembersOf(db, request.KeyLines(), true);
  db.Answer();
}

// Empties the listed groups: the lines name groups, not single users.
void DelGroupUser(TDBUse& db, const OperationRequest& request) {
  DeleteMembersOf(db, request.KeyLines(), false);
  db.Answer();
}

}  // namespace qmx
