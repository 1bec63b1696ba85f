// The command line of the administration tool.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// The commands shown here repeat the rows of kShapes in the parser, and the default database name
// repeats the initial value of AdminCommand::office_database; a change to one needs the same
// change to the other. The parser does not enforce the aduser_id=ID shown for "office add": it
// counts operands, and an assignment is not one.
inline constexpr std::string_view kAdminUsage =
    "usage: qmx-admin [--office-db NAME] COMMAND\n"
    "Adds, changes, lists and removes offices and their users in the central registry\n"
    "(settings CentralHost, CentralUser, CentralPassword, ...) and in the office's user\n"
    "directory (database NAME, default dataqmb, through MySqlHost and LocalUser), and\n"
    "backs up and restores the office's data.\n"
    "Commands:\n"
    "  office add CODE aduser_id=ID [name=value ...]\n"
    "  office change CODE [--password] [name=value ...]\n"
    "  office list\n"
    "  office remove CODE                  (only an office without users)\n"
    "  user add CODE USER_ID [name=value ...]\n"
    "  user change USER_ID [--password] [name=value ...]\n"
    "  user list CODE\n"
    "  user remove USER_ID\n"
    "  installation CODE                   store CODE as this installation's customer\n"
    "                                      number (recClassID; needs CustomerKey)\n"
    "  backup DIR                          write the office database, the user files and\n"
    "                                      the reference store into the new folder DIR\n"
    "  backup-nightly                      a backup into a new dated folder of the setting\n"
    "                                      BackupFolder, keeping the last BackupsKept there\n"
    "  restore DIR [--yes]                 check the backup in DIR, then put it in place of\n"
    "                                      them (asks first; --yes when not on a terminal;\n"
    "                                      DsQMX must be stopped)\n"
    "Office names: aduser_id, LocalDB (Y/N), real_Ip, gost_Ip, firm_owner, firm_name,\n"
    "  firm_phone, firm_mobile, firm_fax, firm_pos1, firm_pos2, firm_addr_1, firm_addr_2,\n"
    "  tax_name, tax_owner, tax_num, tax_addr_1, tax_addr_2, tax_status, tax_item\n"
    "User names: nickname, userName, mobile, phone, linenum, postion, email, group_key,\n"
    "  level, db_view, db_edit, db_del (Y/N; new users: Y, Y, N)\n"
    "Values are UTF-8. Passwords are never taken from the command line: \"add\" and\n"
    "\"change --password\" ask for one on the terminal, or read the first line of\n"
    "standard input when that is not a terminal.\n"
    "Exit status: 0 done, 1 refused (unknown office or user, duplicate id, a database\n"
    "error, a damaged or incomplete backup), 2 bad arguments, 3 a database server could\n"
    "not be reached.\n";

// The result of a successful parse. Area and action together match one row of the parser's table,
// and operands has exactly the count of that row.
struct AdminCommand {
  // Kept when --office-db is absent; if the option is repeated, the last name wins. An empty name
  // is refused.
  std::string office_database = "dataqmb";
  std::string area;    // "office", "user", "installation", "backup", "backup-nightly", "restore"
  // The backup and restore commands leave this empty too, since they are a single word.
  std::string action;  // "add", "change", "list", "remove"; empty for installation
  // In the order typed, without the command words: "user add 100 kim" leaves "100" and "kim". An
  // empty code or id is refused, but an empty folder is not caught by the parser.
  std::vector<std::string> operands;     // office code, user id: code page 949; a folder as given
  // Not split yet: ParseAdminValues cuts each at its first "=" and checks the name. The parser
  // leaves this empty for commands that take no values.
  std::vector<std::string> assignments;  // name=value, UTF-8 as given
  // Set by --password, which the parser accepts for "office change" and "user change" alone. The
  // password itself is not held here.
  bool new_password = false;
  // The parser refuses --yes with any command other than restore.
  bool confirmed = false;  // --yes: a restore replaces data without asking
};

// AdminError (usage) for anything that is not one of the commands above.
AdminCommand ParseAdminCommand(std::span<const std::string> args);

}  // namespace qmx
