// An office's users: the registry row that lets a user log in (password,
// office, rights) and the row of the office's user directory (names, contact
// columns and the office's details). The registry row is written last and
// removed first, so that nobody can log in without a directory row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/admin_sessions.h"
#include "admin/admin_values.h"
#include "admin/password_input.h"
#include "sql/sql_text.h"

namespace qmx {

// The names a user command takes: nickname, userName, mobile, phone,
// linenum, postion, email, group_key, level, db_view, db_edit, db_del.
std::vector<SqlFixed> UserColumns();

// Refused for an unknown office or a user id that either table holds
// already; the password is asked last. Rights not given: view and edit
// "Y", delete "N".
void AddUser(AdminSessions& sessions, std::string_view code, std::string_view user_id,
             const AdminValues& values, const PasswordSource& password);
void ChangeUser(AdminSessions& sessions, std::string_view user_id, const AdminValues& values,
                const std::optional<PasswordSource>& new_password);
std::string ListUsers(AdminSessions& sessions, std::string_view code);
// Also finishes a removal that stopped half-way (a directory row left).
void RemoveUser(AdminSessions& sessions, std::string_view user_id);

}  // namespace qmx
