#include "dbserver/schema/database_creation.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "common/field_list.h"
#include "common/wire_codec.h"
#include "office/office_folders.h"
#include "office/office_tables.h"
#include "platform/process.h"
#include "sql/declared_types.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

std::string TrimmedField(const OperationRequest& request, std::string_view name) {
  return std::string(Trim(request.Get(name)));
}

// The local account for host localhost with every global privilege, granting
// included, and no limits. CREATE USER fails when the account exists, which
// is what makes a second creation stop here.
void CreateLocalAccount(TDBCreate& handler) {
  const ServerSettings& settings = handler.Context().settings;
  // A superuser without a password would be open to every local program.
  if (settings.local_password.empty()) {
    throw std::runtime_error("the local account's password is not set");
  }
  MySqlSession& session = handler.Session();
  // Account statements take no parameters; both values come from the settings.
  const SqlText account = session.QuoteLiteral(settings.local_user) + "@'localhost'";
  session.Execute("CREATE USER " + account + " IDENTIFIED BY " +
                  session.QuoteLiteral(settings.local_password));
  session.Execute("GRANT ALL PRIVILEGES ON *.* TO " + account + " WITH GRANT OPTION");
  session.Execute("flush privileges");
}

std::filesystem::path ConnectedServerDataFolder(TDBCreate& handler) {
  const std::string& configured = handler.Context().settings.mysql_data_dir;
  if (!configured.empty()) return configured;
  // The server we are connected to knows its data folder exactly.
  const SqlResult result = handler.Session().Query("select @@datadir");
  return result.rows.at(0).at(0).value();
}

// The stored user and case files live beside the server's data, so the
// folder is made only when the server runs on this machine: the one the
// program settled on at start when it keeps the office database, else the
// one beside the data of the server we are connected to. Only the last level
// is created: making dataqmb/ ahead of the database would show the server a
// database that was never created. A folder that cannot be made does not undo
// a complete database; the file operations report it when used.
void MakeUserFileFolder(TDBCreate& handler) {
  const DbServerContext& context = handler.Context();
  if (!FindMySqlServer(context.settings.mysql_process, platform::ListProcesses())) return;
  std::filesystem::path folder = context.user_file_folder;
  if (folder.empty()) {
    folder = UserFileFolderBeside(context.settings,
                                  [&handler] { return ConnectedServerDataFolder(handler); });
  }
  std::error_code ignored;
  std::filesystem::create_directory(folder, ignored);
}

bool DatabaseExists(MySqlSession& session, std::string_view name) {
  const SqlResult result = session.Query("show DataBases");
  const size_t column = result.ColumnIndex("Database").value();
  for (const auto& row : result.rows) {
    if (row.at(column) && EqualsIgnoreAsciiCase(*row.at(column), name)) return true;
  }
  return false;
}

}  // namespace

void BuildSchema(MySqlSession& session, std::string_view suffix) {
  for (const SqlText& statement : SchemaStatements(suffix)) session.Execute(statement);
  // Tables of these names may have existed before with other columns.
  DeclaredTypes().Forget();
}

// The request's cust_code plays no part. The account is made on the runner's
// administrator session: account statements need no database selected.
void LocalCreate(TDBCreate& handler, const OperationRequest& /*request*/) {
  CreateLocalAccount(handler);
  handler.ReplyText = "Completed_A";

  MySqlTarget& target = handler.Target();
  target.user = handler.Context().settings.local_user;
  target.password = handler.Context().settings.local_password;
  target.database.clear();
  handler.Session().Connect(target);
  handler.Session().Execute("Create database DataQMB");
  handler.ReplyText = "Completed_B";

  target.database = "DataQMB";
  handler.Session().Connect(target);
  BuildSchema(handler.Session(), "");
  MakeUserFileFolder(handler);
  handler.Answer("LocalDb");
}

void OtherCreate(TDBCreate& handler, const OperationRequest& request) {
  const std::string db_name = TrimmedField(request, "DBName");
  MySqlSession& session = handler.Session();
  if (DatabaseExists(session, db_name)) {
    handler.Answer("ExisitDb");
    return;
  }
  // An empty name fails here: the server refuses the identifier ``.
  session.Execute("CREATE DATABASE " + QuoteIdentifier(db_name));
  handler.ReplyText = "Completed_A";

  handler.Target().database = db_name;
  session.Connect(handler.Target());
  BuildSchema(session, "");
  handler.Answer("OtherDb");
}

void TarvoCreate(TDBCreate& handler, const OperationRequest& request) {
  const std::string cust_code = TrimmedField(request, "cust_code");
  BuildSchema(handler.Session(), "_" + cust_code);
  const SqlParam params[] = {SqlParam::YesNo(true), SqlParam::Text(cust_code)};
  handler.Session().Execute("UPDATE tbl_qmb_customer SET WanDB = ? WHERE cust_code = ?", params);
  handler.Answer("TarvoDb");
}

}  // namespace qmx
