// Shared pieces of the user-directory, group and note operations: reading a
// user record from a result row, writing it under numbered reply names, the
// lawyer split, and reading the key lists that delete operations receive.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "sql/mysql_session.h"
#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {

// The directory columns of one user, in the order the lists write them.
struct UserRecord {
  std::string user_id;
  std::string user_name;
  std::string nickname;
  std::string mobile;
  std::string linenum;
  std::string postion;
  std::string email;
};

// The reply names under which a list writes a user record, numbered.
struct UserFieldNames {
  std::string_view id;
  std::string_view name;
  std::string_view nick;
  std::string_view mobile;
  std::string_view linenum;
  std::string_view postion;
  std::string_view email;
};

inline constexpr UserFieldNames kUserFieldNames{"userId",  "username", "nickname", "mobile",
                                                "linenum", "postion",  "email"};
inline constexpr UserFieldNames kLawyerFieldNames{"LawyerId",     "Lawyername",    "Lawyernick",
                                                  "Lawyermobile", "Lawyerlinenum", "Lawyerpostion",
                                                  "Lawyeremail"};

// The select list that UserRecordAt reads, for statements on tbl_user
// (optionally qualified by a table alias such as "u.").
SqlText UserRecordColumns(SqlFixed alias = "");

UserRecord UserRecordAt(const SqlResult& result, size_t row);

// A user counts as a lawyer when the position holds the Korean word for it.
bool IsLawyer(const UserRecord& user);

void WriteUserRecord(FieldList& reply, const UserFieldNames& names, int number,
                     const UserRecord& user);

// Every user of `users` in order: lawyers under the lawyer names, the others
// under the user names, each numbered on its own; then "nCnt" and "LCnt".
void WriteUsersSplitByLawyer(FieldList& reply, std::span<const UserRecord> users);

}  // namespace qmx
