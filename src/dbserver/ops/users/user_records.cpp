/*
 * Reads users from result rows and writes them into a reply as numbered entries, with lawyers and
 * other users counted apart. A query selects UserRecordColumns, UserRecordAt turns a row into a
 * record, and the write functions take such records.
 */
#include "dbserver/ops/users/user_records.h"

#include "common/codepage.h"

namespace qmx {

SqlText UserRecordColumns(SqlFixed alias) {
  constexpr SqlFixed kColumns[] = {"userId",  "userName", "nickname", "mobile",
                                   "linenum", "postion",  "email"};
  SqlText list;
  for (SqlFixed column : kColumns) {
    if (!list.empty()) list += ", ";
    // With the alias "u." the list starts "u.userId, u.userName"; MySQL still names the result
    // columns without the alias, so UserRecordAt finds them.
    list += alias + column;
  }
  return list;
}

UserRecord UserRecordAt(const SqlResult& result, size_t row) {
  return UserRecord{ColumnText(result, row, "userId"),   ColumnText(result, row, "userName"),
                    ColumnText(result, row, "nickname"), ColumnText(result, row, "mobile"),
                    ColumnText(result, row, "linenum"),  ColumnText(result, row, "postion"),
                    ColumnText(result, row, "email")};
}

bool IsLawyer(const UserRecord& user) {
  // Converted once, on the first call. A longer position that contains the word also matches.
  static const std::string lawyer = Ko("변호사");
  return user.postion.find(lawyer) != std::string::npos;
}

void WriteUserRecord(FieldList& reply, const UserFieldNames& names, int number,
                     const UserRecord& user) {
  reply.SetEntry(names.id, number, user.user_id);
  reply.SetEntry(names.name, number, user.user_name);
  reply.SetEntry(names.nick, number, user.nickname);
  reply.SetEntry(names.mobile, number, user.mobile);
  reply.SetEntry(names.linenum, number, user.linenum);
  reply.SetEntry(names.postion, number, user.postion);
  reply.SetEntry(names.email, number, user.email);
}

void WriteUsersSplitByLawyer(FieldList& reply, std::span<const UserRecord> users) {
  int others = 0;
  int lawyers = 0;
  // For a non-lawyer, a lawyer and a non-lawyer the numbers are 1, 1 and 2, giving nCnt 2 and LCnt
  // 1.
  for (const UserRecord& user : users) {
    if (IsLawyer(user)) {
      WriteUserRecord(reply, kLawyerFieldNames, ++lawyers, user);
    } else {
      WriteUserRecord(reply, kUserFieldNames, ++others, user);
    }
  }
  reply.Set("nCnt", std::to_string(others));
  reply.Set("LCnt", std::to_string(lawyers));
}

}  // namespace qmx
