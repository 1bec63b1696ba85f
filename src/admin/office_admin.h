// Offices in the central registry: the office row (administrator, local
// database mark, the office's details), its server addresses, the details
// repeated in every directory row of its users, and the customer number of
// this installation.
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

// The names an office command takes: aduser_id, LocalDB, real_Ip, gost_Ip and
// the office's details (firm_..., tax_...).
std::vector<SqlFixed> OfficeColumns();
// The office's details alone.
std::vector<SqlFixed> OfficeDetailNames();

// The office's registry row; AdminError (refused) when there is none.
SqlResult OfficeRow(MySqlSession& central, std::string_view code);

// Asks `source` for a password and scrambles it for the office; AdminError
// (refused) when the office's key cannot be made.
std::string ScrambledOfficePassword(const AdminSessions& sessions, std::string_view code,
                                    const PasswordSource& source);

// Needs aduser_id among the values; the administrator's password is asked last.
void AddOffice(AdminSessions& sessions, std::string_view code, const AdminValues& values,
               const PasswordSource& admin_password);
// With a password source the administrator's password is replaced too.
void ChangeOffice(AdminSessions& sessions, std::string_view code, const AdminValues& values,
                  const std::optional<PasswordSource>& new_admin_password);
std::string ListOffices(AdminSessions& sessions);
// Refused while the office has users.
void RemoveOffice(AdminSessions& sessions, std::string_view code);

// Stores `code` as this installation's customer number (recClassID).
void SetInstallationOffice(AdminSessions& sessions, std::string_view code);

}  // namespace qmx
