/*
 * Adds, changes, lists and removes offices in the central registry, and stores the installation's
 * own office number. The named values of a command are split by column lists: one part goes to the
 * customer row, one to the server address row, and the office details also to the directory row of
 * each user. That directory is reached through a second session, so a change of details spans two
 * transactions. Checks and password prompts come before the transactions that write.
 */
#include "admin/office_admin.h"

#include <array>

#include "admin/admin_error.h"
#include "admin/admin_listing.h"
#include "admin/registry_tables.h"
#include "admin/row_writes.h"
#include "sql/sql_transaction.h"
#include "common/office_passwords.h"
#include "common/rec_class.h"
#include "common/scrambler.h"

namespace qmx {
namespace {

constexpr std::array<SqlFixed, 2> kCustomerOwnColumns = {"aduser_id", "LocalDB"};
constexpr std::array<SqlFixed, 2> kServerColumns = {"real_Ip", "gost_Ip"};

// The columns a command may set in the customer row. cust_code and aduser_pw are not among them;
// the functions below add those themselves.
std::vector<SqlFixed> CustomerColumns() {
  std::vector<SqlFixed> columns(kCustomerOwnColumns.begin(), kCustomerOwnColumns.end());
  for (SqlFixed name : OfficeDetailNames()) columns.push_back(name);
  return columns;
}

// Used for the ids when directory rows are updated and for the count alone when an office is
// removed. A null id becomes an empty string.
std::vector<std::string> OfficeUserIds(MySqlSession& central, std::string_view code) {
  const SqlParam office[] = {SqlParam::Text(code)};
  const SqlResult users =
      central.Query("select user_id from tbl_qmb_userinfo where cust_code = ?", office);
  std::vector<std::string> ids;
  for (const auto& row : users.rows) ids.push_back(row[0].value_or(""));
  return ids;
}

// Called inside the caller's transaction, so the address row and the customer row are committed
// together. An office may have no address row yet, so a query decides between insert and update.
void WriteServerAddresses(MySqlSession& central, std::string_view code,
                          const AdminValues& addresses) {
  // Without addresses no row is made, which is why ListOffices has to cope with offices that lack
  // one.
  if (addresses.empty()) return;
  const SqlParam office[] = {SqlParam::Text(code)};
  if (central.Query("select 1 from tbl_qmb_serverinfo where cust_code = ?", office).rows.empty()) {
    AdminValues row = {{"cust_code", std::string(code)}};
    row.insert(row.end(), addresses.begin(), addresses.end());
    InsertRow(central, kServerInfoTable, row);
    return;
  }
  UpdateRows(central, kServerInfoTable, addresses, "cust_code", code);
}

}  // namespace

// Taken from the schema's list, so a detail added there reaches the commands too. ChangeOffice
// writes these names to both the customer and the directory table, so a detail must be called the
// same in both.
std::vector<SqlFixed> OfficeDetailNames() {
  std::vector<SqlFixed> names;
  for (const SchemaColumn& column : OfficeDetailColumns()) names.push_back(column.name);
  return names;
}

// This list must remain the union of the two that AddOffice and ChangeOffice pick by; a name in
// neither of them would be accepted here but picked for no row.
std::vector<SqlFixed> OfficeColumns() {
  std::vector<SqlFixed> columns = CustomerColumns();
  columns.insert(columns.end(), kServerColumns.begin(), kServerColumns.end());
  return columns;
}

std::string ScrambledOfficePassword(const AdminSessions& sessions, std::string_view code,
                                    const PasswordSource& source) {
  try {
    // source() runs here and not earlier, so a caller decides when the password is asked by where
    // it places this call.
    return ScrambleOfficePassword(sessions.Settings(), code, source());
  } catch (const ScrambleError& error) {
    throw AdminError(AdminFailure::kRefused, error.what());
  }
}

// Also serves as the existence check: ChangeOffice, RemoveOffice and SetInstallationOffice call it
// for its refusal and drop the row.
SqlResult OfficeRow(MySqlSession& central, std::string_view code) {
  const SqlParam office[] = {SqlParam::Text(code)};
  SqlResult row = central.Query("select * from tbl_qmb_customer where cust_code = ?", office);
  if (row.rows.empty()) {
    throw AdminError(AdminFailure::kRefused, "unknown office \"" + std::string(code) + "\"");
  }
  return row;
}

void AddOffice(AdminSessions& sessions, std::string_view code, const AdminValues& values,
               const PasswordSource& admin_password) {
  if (!FindValue(values, "aduser_id")) {
    throw AdminError(AdminFailure::kUsage, "a new office needs its administrator: aduser_id=...");
  }
  MySqlSession& central = sessions.Central();
  const SqlParam office[] = {SqlParam::Text(code)};
  // Comes before the password is asked, so nobody types one for a code that is already taken.
  if (!central.Query("select 1 from tbl_qmb_customer where cust_code = ?", office).rows.empty()) {
    throw AdminError(AdminFailure::kRefused, "office \"" + std::string(code) + "\" already exists");
  }
  // Scrambled before the transaction begins, so no transaction stays open while someone types.
  AdminValues row = {{"cust_code", std::string(code)},
                     {"aduser_pw", ScrambledOfficePassword(sessions, code, admin_password)}};
  const AdminValues own = PickValues(values, CustomerColumns());
  row.insert(row.end(), own.begin(), own.end());

  // The customer row and the address row appear together or not at all.
  SqlTransaction transaction(central);
  InsertRow(central, kCustomerTable, row);
  WriteServerAddresses(central, code, PickValues(values, kServerColumns));
  transaction.Commit();
}

void ChangeOffice(AdminSessions& sessions, std::string_view code, const AdminValues& values,
                  const std::optional<PasswordSource>& new_admin_password) {
  // A new password alone is a valid change, so empty values are refused only without one.
  if (values.empty() && !new_admin_password) {
    throw AdminError(AdminFailure::kUsage, "nothing to change");
  }
  MySqlSession& central = sessions.Central();
  OfficeRow(central, code);
  AdminValues own = PickValues(values, CustomerColumns());
  if (new_admin_password) {
    own.push_back({"aduser_pw", ScrambledOfficePassword(sessions, code, *new_admin_password)});
  }
  const AdminValues details = PickValues(values, OfficeDetailNames());
  // Only a change of details needs the users. With just real_Ip given, the list stays empty, the
  // office database is not opened and the directory loop does nothing.
  const std::vector<std::string> users =
      details.empty() ? std::vector<std::string>{} : OfficeUserIds(central, code);
  // Opened before anything is written, so that an unreachable office
  // database changes nothing.
  std::optional<SqlTransaction> directory;
  if (!users.empty()) directory.emplace(sessions.Office());

  SqlTransaction transaction(central);
  UpdateRows(central, kCustomerTable, own, "cust_code", code);
  WriteServerAddresses(central, code, PickValues(values, kServerColumns));
  // A changed tax_ detail in an office with three users updates one customer row and three
  // directory rows.
  for (const std::string& user : users)
    UpdateRows(sessions.Office(), kDirectoryTable, details, "userId", user);
  // The two sessions commit separately, the registry first. If this commit throws, the directory's
  // has not been tried.
  transaction.Commit();
  if (!directory) return;
  // From here the registry already has the new values, so a failure can only be reported. Running
  // the same change again is enough to repair it, as it writes the same values to both sides.
  try {
    directory->Commit();
  } catch (const MySqlError& error) {
    throw AdminError(AdminFailure::kRefused,
                     std::string("the registry holds the new details, but the directory rows "
                                 "were not updated (run the change again): ") +
                         error.what());
  }
}

std::string ListOffices(AdminSessions& sessions) {
  // The left join keeps offices without an address row in the list. Counting users in a subquery
  // gives 0 for an office with none and needs no grouping.
  return ListingText(sessions.Central().Query(
      "select c.cust_code, c.aduser_id, c.LocalDB, c.WanDB, c.firm_name, s.real_Ip, s.gost_Ip, "
      "(select count(*) from tbl_qmb_userinfo u where u.cust_code = c.cust_code) as users "
      "from tbl_qmb_customer c left join tbl_qmb_serverinfo s on s.cust_code = c.cust_code "
      "order by c.cust_code"));
}

void RemoveOffice(AdminSessions& sessions, std::string_view code) {
  MySqlSession& central = sessions.Central();
  OfficeRow(central, code);
  // Checked before anything is deleted, so user rows are not left with the code of an office that
  // is gone.
  if (const size_t users = OfficeUserIds(central, code).size(); users > 0) {
    throw AdminError(AdminFailure::kRefused, "office \"" + std::string(code) + "\" still has " +
                                                 std::to_string(users) +
                                                 " user(s): remove them first");
  }
  const SqlParam office[] = {SqlParam::Text(code)};
  // One transaction for both deletes, so a failure between them cannot leave an office stripped of
  // only its addresses.
  SqlTransaction transaction(central);
  central.Execute("delete from tbl_qmb_serverinfo where cust_code = ?", office);
  central.Execute("delete from tbl_qmb_customer where cust_code = ?", office);
  transaction.Commit();
}

void SetInstallationOffice(AdminSessions& sessions, std::string_view code) {
  // Only a code found in the registry may become this installation's number.
  OfficeRow(sessions.Central(), code);
  try {
    RecClass().SetCustomerNumber(code);
  } catch (const ScrambleError& error) {
    throw AdminError(AdminFailure::kRefused, error.what());
  }
}

}  // namespace qmx
