// qmx-admin: the office administrator's tool for offices and users in the
// central registry and the office's user directory, and for backups of the
// office's data.
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "admin/admin_options.h"
#include "admin/backup_command.h"
#include "admin/nightly_backup.h"
#include "admin/office_admin.h"
#include "admin/user_admin.h"
#include "common/codepage.h"
#include "common/server_settings.h"

namespace qmx {
namespace {

// Operands are kept in code page 949, as the databases take them, while the terminal gets UTF-8.
// Texts bound for a message pass through here; the calls to the admin functions take the operands
// unconverted.
std::string Shown(const std::string& cp949) {
  return Cp949ToUtf8(cp949);
}

// No value means the password stays as it is. Otherwise the result is only a source: nothing is
// read from standard input until the command calls it.
std::optional<PasswordSource> NewPassword(const AdminCommand& command, const std::string& whose) {
  if (!command.new_password) return std::nullopt;
  return StandardInputPassword(whose);
}

// What was done, for the administrator.
std::string RunOfficeCommand(AdminSessions& sessions, const AdminCommand& command) {
  // Must come before operands[0] is read, since listing the offices takes no office code.
  if (command.action == "list") return ListOffices(sessions);
  const std::string& code = command.operands[0];
  const std::string office = "office " + Shown(code);
  if (command.action == "remove") {
    RemoveOffice(sessions, code);
    return office + " removed\n";
  }
  // The assignments are checked against the permitted column names before any password source is
  // made, so a mistyped column is reported without a prompt.
  const AdminValues values = ParseAdminValues(command.assignments, OfficeColumns());
  const std::string whose = "the administrator of " + office;
  if (command.action == "add") {
    AddOffice(sessions, code, values, StandardInputPassword(whose));
    return office + " added\n";
  }
  ChangeOffice(sessions, code, values, NewPassword(command, whose));
  return office + " changed\n";
}

// The meaning of operands[0] depends on the action: for list and add it is the office code, for
// remove and change the user id. Only add has a second operand, the new user's id.
std::string RunUserCommand(AdminSessions& sessions, const AdminCommand& command) {
  if (command.action == "list") return ListUsers(sessions, command.operands[0]);
  if (command.action == "remove") {
    RemoveUser(sessions, command.operands[0]);
    return "user " + Shown(command.operands[0]) + " removed\n";
  }
  const AdminValues values = ParseAdminValues(command.assignments, UserColumns());
  if (command.action == "add") {
    const std::string user = "user " + Shown(command.operands[1]);
    AddUser(sessions, command.operands[0], command.operands[1], values,
            StandardInputPassword(user));
    return user + " added to office " + Shown(command.operands[0]) + "\n";
  }
  const std::string user = "user " + Shown(command.operands[0]);
  ChangeUser(sessions, command.operands[0], values, NewPassword(command, user));
  return user + " changed\n";
}

int Run(const std::vector<std::string>& args) {
  // Parsed before the settings are loaded, so a wrong command line is reported even where the
  // settings could not be read.
  const AdminCommand command = ParseAdminCommand(args);
  AdminSessions sessions(LoadServerSettings(), command.office_database);
  // Holds the result until the command has finished; a command that throws prints nothing to
  // standard output.
  std::string done;
  if (command.area == "office") {
    done = RunOfficeCommand(sessions, command);
  } else if (command.area == "user") {
    done = RunUserCommand(sessions, command);
  } else if (command.area == "backup") {
    done = RunBackup(sessions.Settings(), command.office_database, command.operands[0]);
  } else if (command.area == "backup-nightly") {
    done = RunNightlyBackup(sessions.Settings(), command.office_database, std::time(nullptr));
  } else if (command.area == "restore") {
    done = RunRestore(sessions.Settings(), command.office_database, command.operands[0],
                      CommandLineConsent(command.confirmed));
  } else {
    // Takes every area not named above, so a new area needs its own branch before this one or it
    // would change the customer number.
    SetInstallationOffice(sessions, command.operands[0]);
    done = "this installation's customer number is now " + Shown(command.operands[0]) + "\n";
  }
  // Asked after the command has run, because the command's own work may have created the tables.
  // The note goes to standard error, which keeps standard output to the result alone.
  for (const std::string& table : sessions.CreatedTables())
    std::cerr << "qmx-admin: created the registry table " << table << '\n';
  std::cout << done << std::flush;
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help counts only as the sole argument and is answered before any settings are read, with
  // status 0.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << qmx::kAdminUsage;
    return 0;
  }
  try {
    return qmx::Run(args);
  } catch (const qmx::AdminError& error) {
    std::cerr << "qmx-admin: " << error.what() << '\n';
    if (error.kind == qmx::AdminFailure::kUsage) std::cerr << qmx::kAdminUsage;
    // The failure kind's number is the exit status, so renumbering AdminFailure changes what
    // calling scripts see. The usage text follows only errors in the command line.
    return static_cast<int>(error.kind);
  } catch (const std::exception& error) {
    std::cerr << "qmx-admin: " << error.what() << '\n';
    // Errors of other types, such as a MySqlError that AddUser passes on, end with the status of a
    // refusal and without the usage text.
    return static_cast<int>(qmx::AdminFailure::kRefused);
  }
}
