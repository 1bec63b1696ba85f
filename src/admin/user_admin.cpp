/*
 * Keeps a user's two rows in step: one in the central registry, one in the office's own user
 * directory. The two are reached through separate sessions, so no single transaction covers both,
 * and the order of writes and commits decides what a failure leaves behind. Each command first
 * reads the rows it depends on and refuses before writing anything. Given values are split by two
 * column lists, one for each table, and a column on both lists is written to both.
 */
#include "admin/user_admin.h"

#include <algorithm>
#include <array>
#include <map>

#include "admin/admin_error.h"
#include "admin/admin_listing.h"
#include "admin/office_admin.h"
#include "admin/registry_tables.h"
#include "admin/row_writes.h"
#include "sql/sql_transaction.h"
#include "sql/result_columns.h"

namespace qmx {
namespace {

// These lists decide which table a given value reaches. nickname and mobile stand in both, so a
// change to either updates both rows; level goes to the registry alone, email to the directory
// alone.
constexpr std::array<SqlFixed, 8> kRegistryColumns = {"nickname", "mobile",  "phone",   "group_key",
                                                      "level",    "db_view", "db_edit", "db_del"};
constexpr std::array<SqlFixed, 6> kDirectoryColumns = {"nickname", "userName", "mobile",
                                                       "linenum",  "postion",  "email"};

struct DefaultRight {
  SqlFixed column;
  std::string_view flag;
};
constexpr DefaultRight kDefaultRights[] = {{"db_view", "Y"}, {"db_edit", "Y"}, {"db_del", "N"}};

// Fetches the whole row because the callers need different things from it: AddUser and RemoveUser
// only whether it exists, ChangeUser also its cust_code.
SqlResult RegistryRow(MySqlSession& central, std::string_view user_id) {
  const SqlParam user[] = {SqlParam::Text(user_id)};
  return central.Query("select * from tbl_qmb_userinfo where user_id = ?", user);
}

bool HasDirectoryRow(MySqlSession& directory, std::string_view user_id) {
  const SqlParam user[] = {SqlParam::Text(user_id)};
  return !directory.Query("select 1 from tbl_user where userId = ?", user).rows.empty();
}

void DeleteDirectoryRow(MySqlSession& directory, std::string_view user_id) {
  const SqlParam user[] = {SqlParam::Text(user_id)};
  directory.Execute("delete from tbl_user where userId = ?", user);
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

// Joins the lists without repeats: the eight registry columns, then userName, linenum, postion and
// email, twelve names in all.
std::vector<SqlFixed> UserColumns() {
  std::vector<SqlFixed> columns(kRegistryColumns.begin(), kRegistryColumns.end());
  for (SqlFixed column : kDirectoryColumns)
    if (std::ranges::find(columns, column) == columns.end()) columns.push_back(column);
  return columns;
}

void AddUser(AdminSessions& sessions, std::string_view code, std::string_view user_id,
             const AdminValues& values, const PasswordSource& password) {
  MySqlSession& central = sessions.Central();
  // Does two jobs: it refuses an unknown office before anything else is looked at, and it supplies
  // the details copied into the directory row below.
  const SqlResult office = OfficeRow(central, code);
  if (!RegistryRow(central, user_id).rows.empty()) {
    throw AdminError(AdminFailure::kRefused, "user id " + Quoted(user_id) + " already exists");
  }
  MySqlSession& directory = sessions.Office();
  if (HasDirectoryRow(directory, user_id)) {
    throw AdminError(AdminFailure::kRefused, "user id " + Quoted(user_id) +
                                                 " already has a row in the user directory of " +
                                                 Quoted(sessions.OfficeDatabase()));
  }

  // The password is asked for here, after the checks on both tables, so nobody types one for a
  // user id that is then refused. No transaction is open yet while the prompt waits.
  AdminValues registry_row = {{"user_id", std::string(user_id)},
                              {"user_pw", ScrambledOfficePassword(sessions, code, password)},
                              {"cust_code", std::string(code)}};
  const AdminValues given = PickValues(values, kRegistryColumns);
  registry_row.insert(registry_row.end(), given.begin(), given.end());
  // Fills in only the rights the caller left out. With db_del=Y given alone, the row gets db_view
  // Y and db_edit Y from here and keeps the given db_del.
  for (const auto& [right, flag] : kDefaultRights)
    if (!FindValue(values, right.view())) registry_row.push_back({right, std::string(flag)});

  AdminValues directory_row = {{"userId", std::string(user_id)}};
  const AdminValues contact = PickValues(values, kDirectoryColumns);
  directory_row.insert(directory_row.end(), contact.begin(), contact.end());
  // Every directory row repeats the office's firm_ and tax_ details, so a new user's row takes
  // them from the office's registry row and not from the command's values.
  for (SqlFixed detail : OfficeDetailNames())
    directory_row.push_back({detail, ColumnText(office, 0, detail.view())});

  // Both rows are written before either is committed; the directory row is
  // committed first, so a failure in between leaves a row nobody can log in
  // with, which is then taken away again.
  SqlTransaction directory_transaction(directory);
  InsertRow(directory, kDirectoryTable, directory_row);
  SqlTransaction registry_transaction(central);
  InsertRow(central, kUserInfoTable, registry_row);
  directory_transaction.Commit();
  try {
    registry_transaction.Commit();
  } catch (const MySqlError&) {
    DeleteDirectoryRow(directory, user_id);
    throw;
  }
}

void ChangeUser(AdminSessions& sessions, std::string_view user_id, const AdminValues& values,
                const std::optional<PasswordSource>& new_password) {
  if (values.empty() && !new_password) throw AdminError(AdminFailure::kUsage, "nothing to change");
  MySqlSession& central = sessions.Central();
  const SqlResult registry = RegistryRow(central, user_id);
  if (registry.rows.empty()) {
    throw AdminError(AdminFailure::kRefused, "unknown user id " + Quoted(user_id));
  }
  const AdminValues directory_values = PickValues(values, kDirectoryColumns);
  // Stays empty unless a directory column changes. A new level alone, for instance, needs neither
  // the directory row nor a transaction there.
  std::optional<SqlTransaction> directory_transaction;
  if (!directory_values.empty()) {
    MySqlSession& directory = sessions.Office();
    if (!HasDirectoryRow(directory, user_id)) {
      throw AdminError(AdminFailure::kRefused, "user id " + Quoted(user_id) +
                                                   " has no row in the user directory of " +
                                                   Quoted(sessions.OfficeDatabase()));
    }
    directory_transaction.emplace(directory);
    UpdateRows(directory, kDirectoryTable, directory_values, "userId", user_id);
  }
  AdminValues registry_values = PickValues(values, kRegistryColumns);
  if (new_password) {
    // The command names only the user, so the office whose password rules apply is read from the
    // user's registry row.
    registry_values.push_back(
        {"user_pw",
         ScrambledOfficePassword(sessions, ColumnText(registry, 0, "cust_code"), *new_password)});
  }
  SqlTransaction registry_transaction(central);
  // With only directory columns given, such as email, registry_values is empty and this sets
  // nothing.
  UpdateRows(central, kUserInfoTable, registry_values, "user_id", user_id);
  // Both updates have succeeded by now, so a bad value in either has already thrown and neither
  // table has been committed.
  if (directory_transaction) directory_transaction->Commit();
  registry_transaction.Commit();
}

std::string ListUsers(AdminSessions& sessions, std::string_view code) {
  MySqlSession& central = sessions.Central();
  // Called only for its refusal of an unknown office, which would otherwise look like an office
  // without users; the row itself is not needed.
  OfficeRow(central, code);
  const SqlParam office[] = {SqlParam::Text(code)};
  const SqlResult registry = central.Query(
      "select user_id, nickname, mobile, phone, group_key, level, db_view, db_edit, db_del "
      "from tbl_qmb_userinfo where cust_code = ? order by user_id",
      office);
  const SqlResult directory =
      sessions.Office().Query("select userId, userName, postion, linenum, email from tbl_user");
  // Maps each userId to its row number in the directory result, so the two results, which come
  // from different sessions, can be joined here without a query for each user.
  std::map<std::string, size_t> directory_rows;
  for (size_t row = 0; row < directory.rows.size(); ++row)
    directory_rows[directory.rows[row][0].value_or("")] = row;

  ListingRow header;
  for (const SqlColumn& column : registry.columns) header.push_back(column.name);
  // Starts at 1 because column 0 is userId, which the registry's user_id already shows. The loop
  // over the values below must skip the same column, or headings and values would shift apart.
  for (size_t column = 1; column < directory.columns.size(); ++column)
    header.push_back(directory.columns[column].name);
  std::vector<ListingRow> rows;
  for (const auto& registry_row : registry.rows) {
    ListingRow& line = rows.emplace_back();
    for (const auto& value : registry_row) line.push_back(value.value_or(""));
    const auto found = directory_rows.find(line[0]);
    // A dash marks a user without a directory row, while an empty text is a NULL or empty value in
    // a row that exists. Directory rows without a registry row are not listed.
    for (size_t column = 1; column < directory.columns.size(); ++column)
      line.push_back(found == directory_rows.end()
                         ? std::string("-")
                         : directory.rows[found->second][column].value_or(""));
  }
  return ListingText(header, rows);
}

void RemoveUser(AdminSessions& sessions, std::string_view user_id) {
  MySqlSession& central = sessions.Central();
  MySqlSession& directory = sessions.Office();
  const bool registered = !RegistryRow(central, user_id).rows.empty();
  const bool listed = HasDirectoryRow(directory, user_id);
  // One row of the two is enough to go on. That is how a second run clears a directory row left by
  // a removal that stopped half-way.
  if (!registered && !listed) {
    throw AdminError(AdminFailure::kRefused, "unknown user id " + Quoted(user_id));
  }
  const SqlParam user[] = {SqlParam::Text(user_id)};
  // Goes first so that the login is gone even if the directory delete fails. When only the
  // directory row is left, this matches no row and does no harm.
  central.Execute("delete from tbl_qmb_userinfo where user_id = ?", user);
  try {
    DeleteDirectoryRow(directory, user_id);
  } catch (const MySqlError& error) {
    throw AdminError(AdminFailure::kRefused,
                     "user id " + Quoted(user_id) +
                         " can no longer log in, but the directory row stays (run the removal "
                         "again): " +
                         error.what());
  }
}

}  // namespace qmx
