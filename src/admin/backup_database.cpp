#include "admin/backup_database.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "admin/admin_error.h"
#include "common/field_list.h"
#include "office/account_choice.h"
#include "platform/child_process.h"
#include "platform/durable_file.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kOptionFile = "client.cnf";
constexpr std::string_view kToolLog = "tool.log";
// A dump of a large office takes long; a tool that hangs is still ended.
constexpr std::chrono::hours kToolLimit{12};

MySqlTarget LocalTarget(const ServerSettings& settings, const std::string& database) {
  MySqlTarget target =
      ChooseMySqlTarget(settings, "", database, "", "", DatabaseChoice::kRequested);
  target.database = database;
  return target;
}

// A value of an option file in double quotes: the reader takes "\\", "\""
// and "\n" as the characters they stand for, so no value can end the line
// or the quotes early.
std::string OptionValue(std::string_view value) {
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The account and address the way MySqlSession::Connect reaches them:
// "localhost" in any case is the unix socket, anything else TCP.
fs::path WriteOptionFile(const fs::path& scratch, const MySqlTarget& target) {
  std::string text = "[client]\nuser=" + OptionValue(target.user) +
                     "\npassword=" + OptionValue(target.password) + "\n";
  if (EqualsIgnoreAsciiCase(target.host, "localhost")) {
    text += "protocol=socket\nhost=localhost\n";
    if (!target.socket.empty()) text += "socket=" + OptionValue(target.socket) + "\n";
  } else {
    text += "protocol=tcp\nhost=" + OptionValue(target.host) +
            "\nport=" + std::to_string(target.port) + "\n";
  }
  const fs::path file = scratch / kOptionFile;
  platform::WriteFileDurably(file, text, platform::kPrivateFile);
  return file;
}

// The tool from PATH, as a shell would find it, but without one.
fs::path ToolPath(std::string_view name) {
  const char* search = std::getenv("PATH");
  std::istringstream folders(search != nullptr ? search : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::error_code error;
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  Refuse("the MariaDB tool " + std::string(name) + " is not installed (not found in PATH)");
}

// Runs a database tool with the option file first; its messages become the
// error when it fails.
void RunTool(std::string_view name, const fs::path& scratch, const MySqlTarget& target,
             std::vector<std::string> args) {
  const fs::path options = WriteOptionFile(scratch, target);
  args.insert(args.begin(), "--defaults-extra-file=" + options.string());
  const fs::path log = scratch / kToolLog;
  std::optional<int> exit_code;
  {
    platform::ChildProcess tool(ToolPath(name).string(), args,
                                {.environment = {}, .output_file = log.string()});
    exit_code = tool.WaitFor(kToolLimit);
  }
  fs::remove(options);
  if (exit_code != 0) {
    std::ifstream in(log, std::ios::binary);
    const std::string messages((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    Refuse(std::string(name) + " failed" +
           (exit_code ? " (exit " + std::to_string(*exit_code) + ")" : " to end in time") + ": " +
           messages);
  }
}

SqlFixed DropStatement(std::string_view table_type) {
  if (table_type == "VIEW") return "drop view ";
  if (table_type == "SEQUENCE") return "drop sequence ";
  return "drop table ";
}

// Empties `database`, creating it when missing, rather than dropping it: its
// folder in the server's data directory holds the user-file folder by
// default, which the server cannot remove, and a drop would then fail after
// every table was gone. The dump brings back every table and routine.
void EmptyOfficeDatabase(MySqlSession& session, const std::string& database) {
  const SqlText name = QuoteIdentifier(database);
  session.Execute("create database if not exists " + name);
  // Tables that refer to each other go in any order.
  session.Execute("set foreign_key_checks = 0");
  const SqlParam schema[] = {SqlParam::Text(database)};
  for (const auto& row : session
                             .Query("select table_name, table_type from information_schema.tables "
                                    "where table_schema = ?",
                                    schema)
                             .rows) {
    session.Execute(DropStatement(row.at(1).value_or("")) + name + "." +
                    QuoteIdentifier(row.at(0).value()));
  }
  for (const auto& row :
       session
           .Query("select routine_name, routine_type from information_schema.routines "
                  "where routine_schema = ?",
                  schema)
           .rows) {
    const SqlFixed drop =
        row.at(1).value_or("") == "FUNCTION" ? SqlFixed("drop function ") : "drop procedure ";
    session.Execute(drop + name + "." + QuoteIdentifier(row.at(0).value()));
  }
}

}  // namespace

void CheckOfficeServer(const ServerSettings& settings, const std::string& database) {
  MySqlTarget target = LocalTarget(settings, "");
  MySqlSession session;
  try {
    session.Connect(target);
  } catch (const MySqlError& error) {
    throw AdminError(AdminFailure::kUnreachable,
                     "cannot reach the office database server (settings MySqlHost, LocalUser, "
                     "...) as " +
                         target.user + ": " + error.what());
  }
  if (database.empty()) return;
  const SqlParam name[] = {SqlParam::Text(database)};
  if (session.Query("select 1 from information_schema.schemata where schema_name = ?", name)
          .rows.empty()) {
    Refuse("the server has no office database \"" + database + "\"");
  }
}

void DumpOfficeDatabase(const ServerSettings& settings, const std::string& database,
                        const fs::path& scratch, const fs::path& target) {
  RunTool("mariadb-dump", scratch, LocalTarget(settings, database),
          {"--single-transaction", "--routines", "--triggers", "--hex-blob",
           "--default-character-set=binary", "--result-file=" + target.string(), "--", database});
  fs::permissions(target, platform::kPrivateFile);
}

// The client takes the rest of the line after "source" as the file name,
// trimming white space and the statement delimiter at its end; refusing
// those, quotes, backslashes and control characters keeps it from naming
// any other file than the one verified.
void RequireLoadableDump(const fs::path& source) {
  const std::string path = fs::absolute(source).string();
  const bool plain = std::ranges::none_of(path, [](char c) {
    return c == '"' || c == '\'' || c == '`' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
  if (!plain || path.back() == ' ' || path.back() == ';') {
    Refuse("the mariadb client cannot load a dump from " + path +
           " (a quote, backslash, control character, or a space or \";\" at its end): move the "
           "backup folder");
  }
}

void LoadOfficeDatabase(const ServerSettings& settings, const std::string& database,
                        const fs::path& scratch, const fs::path& source) {
  RequireLoadableDump(source);
  MySqlSession session;
  session.Connect(LocalTarget(settings, ""));
  EmptyOfficeDatabase(session, database);
  RunTool("mariadb", scratch, LocalTarget(settings, database),
          {"--default-character-set=binary", "--database=" + database,
           "--execute=source " + fs::absolute(source).string()});
}

}  // namespace qmx
