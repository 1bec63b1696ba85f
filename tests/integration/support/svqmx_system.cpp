/*
 * Sets up a complete message-server installation for one test and observes it from outside. The
 * constructor works in stages that feed each other: databases, the site process, the installation
 * with its settings and update lists, and last DsQMX, which launches SvQMX. Tests then find SvQMX
 * through its socket file, send it control words, and poll until a condition holds or a limit
 * passes. The destructor ends the programs before it removes the folders and databases they use.
 */
#include "svqmx_system.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <fstream>
#include <sstream>
#include <thread>

#include "central_registry.h"
#include "common/codepage.h"
#include "common/guid.h"
#include "common/scrambler.h"
#include "common/server_settings.h"
#include "common/wire_codec.h"
#include "msgserver/control/address_publication.h"
#include "office/office_tables.h"
#include "platform/program_path.h"
#include "platform/window_endpoint.h"
#include "release/maker_site.h"
#include "release/up_file.h"
#include "sql/sql_text.h"
#include "test_support.h"
#include "tools/release_folder.h"

namespace qmx::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The name is fixed, so two SvQmxSystems on one server at the same time would drop each other's
// database. AddUser spells it out in its insert and has to change with it.
constexpr std::string_view kOfficeDatabase = "dataqmb";

void AddItems(TUpFile& list, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, version] : files) {
    TUpFileItem& item = list.Items.Add();
    item.uType = "1";
    item.uFileName = name;
    item.uFileVer = version;
    // These entries have no content to measure, so they share a nominal size; AddReleaseItems
    // records real ones.
    item.uFileSize = 1000;
  }
}

void WriteUpdateList(const fs::path& file,
                     const std::vector<std::pair<std::string, std::string>>& files) {
  TUpFile list;
  AddItems(list, files);
  list.FileName = file.string();
  list.SaveToFile();
}

// Tests the condition before the clock, so a limit of 0ms still checks exactly once. The limit is
// only looked at between checks: a condition that blocks can overrun it.
template <typename Ready>
bool WaitUntil(std::chrono::milliseconds limit, Ready ready) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!ready()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

DsQmxSettings InstallationSettings(const SvQmxOptions& options, const PrivateMariaDb& server,
                                   const std::string& data_folder, uint16_t message_port,
                                   const std::string& site, const fs::path& user_files,
                                   const std::string& public_key) {
  // Only "DBNone" turns the local database off. With "DBCreateError" it stays on, while the
  // constructor leaves the database uncreated.
  DsQmxSettings settings{.local_db = options.db_state != "DBNone",
                         .dispatch_pause_ms = 0,
                         .server = {{"LocalUser", "root"},
                                    {"LocalPassword", server.root_password},
                                    // The private server's, whatever other MariaDB
                                    // runs on the machine.
                                    {"MySqlDataDir", data_folder},
                                    {"MakerSite", site},
                                    // Not beside the office database, which the
                                    // tests drop.
                                    {"UserFileFolder", user_files.string()},
                                    {"MessageLoginHours", std::to_string(options.login_hours)},
                                    {"UpdatePublicKey", public_key}},
                         .real_message_server = true,
                         .common = {{"SvPort", std::to_string(message_port)}}};
  if (options.login_hours > 0) {
    // Host "WAN" of a login reaches the registry on the private server.
    settings.server.insert(settings.server.end(), {{"CentralHost", "127.0.0.1"},
                                                   {"CentralPort", std::to_string(server.port)},
                                                   {"CentralUser", "root"},
                                                   {"CentralPassword", server.root_password}});
  }
  // Added last, so a name that is also set above appears twice, with the test's value later.
  for (const auto& entry : options.server) settings.server.push_back(entry);
  return settings;
}

constexpr uint16_t kOfficeKey = 1001;  // the key of office "1001"

// Takes multiplier and addend from a default ServerSettings, so the stored passwords fit an
// installation that keeps those defaults.
std::string Scrambled(std::string_view plain) {
  const ServerSettings defaults;
  return ScrambleText(plain, kOfficeKey, {defaults.scramble_multiplier, defaults.scramble_addend});
}

}  // namespace

void AddReleaseItems(TUpFile& list, const std::vector<ReleaseFile>& files) {
  for (const ReleaseFile& file : files) {
    TUpFileItem& item = list.Items.Add();
    item.uType = "1";
    item.uDir = file.dir;
    item.uFileName = file.name;
    item.uFileVer = file.version;
    item.uFileSize = static_cast<double>(file.content.size());
  }
}

SvQmxSystem::SvQmxSystem(SvQmxOptions options)
    : server_(LoadPrivateMariaDb()),
      message_port_(FreeLoopbackPort()),
      site_folder_(fs::temp_directory_path() / ("qmx-site-" + NewGuidText().substr(1, 8))) {
  session_.Connect({server_.host, server_.port, server_.socket, "root", server_.root_password, ""});
  session_.Execute("drop database if exists " + QuoteIdentifier(kOfficeDatabase));
  // The registry comes before the users, because AddUser writes a login only when registry_ is
  // set. Users need db_state "OK" as well: otherwise there is no tbl_user to insert into.
  if (options.login_hours > 0) CreateRegistry();
  if (options.db_state == "OK") CreateOfficeDatabase();
  for (const SvQmxUser& user : options.users) AddUser(user);

  // The site picks its own port, so its address is known only after StartSite has waited for the
  // port file.
  StartSite(options);
  const std::string site =
      "http://127.0.0.1:" + std::string(Trim(test::ReadTextFile(site_folder_ / "port")));
  // The key has to exist before the settings, which carry its public half; PublishRelease signs
  // with the same key file later.
  const std::string public_key = options.update_key ? MakeReleaseKey(KeyFile()) : "";
  const std::string data_folder = session_.Query("select @@datadir").rows.at(0).at(0).value();
  installation_ = std::make_unique<DsQmxInstallation>(InstallationSettings(
      options, server_, data_folder, message_port_, site, site_folder_ / "UserFile", public_key));
  const fs::path root = installation_->Root();
  // Both update lists, the installed one here and the offered one in PublishRelease, are on disk
  // before DsQMX starts at the end.
  WriteUpdateList(root / "Data" / "QMX.SV", options.installed_files);
  PublishRelease(options);
  if (options.published_before) {
    // What SvQMX will find: this machine's addresses as the site answers.
    setenv("TARVO_REGISTRY", (root / "registry.ini").c_str(), 1);
    // This asks the site, which must already be running; its "ipget" answer is
    // options.outside_address.
    const sv::ServerAddresses current = sv::CurrentAddresses(MakerSite(site));
    TrecClass settings;
    settings.SetPublishedPc(current.host_name);
    settings.SetPublishedLan(current.inside);
    settings.SetPublishedWan(current.outside);
  }
  dsqmx_ = std::make_unique<DsQmxProcess>(*installation_);
}

// Looks for SvQMX just once, with 0ms, so a test that has already ended it does not wait here. The
// process objects go before the installation and the site folder, since DsQMX was built on the
// former and the site keeps its log in the latter.
SvQmxSystem::~SvQmxSystem() {
  // SvQMX first, so that it can still tell DsQMX to end.
  if (std::optional<long> pid = SvQmxPid(0ms)) {
    platform::RequestEnd(*pid);
    // Log() reads from dsqmx_, so this check has to come before the reset below.
    EXPECT_TRUE(WaitForEnd(*pid)) << Log();
  }
  dsqmx_.reset();
  site_.reset();
  installation_.reset();
  std::error_code ignored;
  fs::remove_all(site_folder_, ignored);
  try {
    // A throw here skips the office database too; the next SvQmxSystem drops that one when it
    // starts.
    if (registry_) DropCentralRegistry(session_);
    session_.Execute("drop database if exists " + QuoteIdentifier(kOfficeDatabase));
  } catch (const std::exception& error) {
    ADD_FAILURE() << "dropping the office database: " << error.what();
  }
}

void SvQmxSystem::PublishRelease(const SvQmxOptions& options) {
  // Without an offered list nothing is published, not even the release_files.
  if (!options.offered_files) return;
  TUpFile list;
  AddItems(list, *options.offered_files);
  AddReleaseItems(list, options.release_files);
  for (const ReleaseFile& file : options.release_files) {
    // file.dir must be relative, because an absolute right-hand side of "/" would replace the
    // release folder. Files of an earlier release stay in place unless they have the same path.
    const fs::path path = ReleaseFolder() / file.dir / file.name;
    fs::create_directories(path.parent_path());
    test::WriteTextFile(path, file.content);
    if (file.executable) fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
  }
  list.FileName = (ReleaseFolder() / "QMX.SV").string();
  list.SaveToFile();
  // Signing comes last, when the files and the list are written; a test that alters the folder
  // afterwards has to call SignRelease again.
  if (options.update_key) SignRelease();
}

void SvQmxSystem::SignRelease() const {
  SignReleaseFolder(ReleaseFolder(), KeyFile());
}

// Reads the file anew on each call, so it shows what an update has changed since the start.
std::vector<std::pair<std::string, std::string>> SvQmxSystem::InstalledList() const {
  TUpFile list;
  list.FileName = (installation_->Root() / "Data" / "QMX.SV").string();
  list.LoadFromFile();
  std::vector<std::pair<std::string, std::string>> files;
  for (const TUpFileItem& item : list.Items) files.emplace_back(item.uFileName, item.uFileVer);
  return files;
}

// Fails when the database already exists, so a test calls it only after starting without one. The
// "use" also moves session_ away from the registry that CreateRegistry may have left selected.
void SvQmxSystem::CreateOfficeDatabase() {
  session_.Execute("create database " + QuoteIdentifier(kOfficeDatabase));
  session_.Execute("use " + QuoteIdentifier(kOfficeDatabase));
  for (const SqlText& statement : SchemaStatements("")) session_.Execute(statement);
}

void SvQmxSystem::AddUser(const SvQmxUser& user) {
  const SqlParam params[] = {SqlParam::Text(user.user_id), SqlParam::Text(Ko(user.user_name)),
                             SqlParam::Text(Ko(user.postion)), SqlParam::Text("Firm One")};
  // Both inserts name their database, because the one session_ has selected depends on which of
  // the create methods ran last.
  session_.Execute(
      "insert into dataqmb.tbl_user (userId, userName, postion, firm_name) values (?, ?, ?, ?)",
      params);
  if (!registry_) return;
  const SqlParam login[] = {SqlParam::Text(user.user_id), SqlParam::Text(Scrambled(kUserPassword))};
  session_.Execute("insert into " + kCentralDatabase +
                       ".tbl_qmb_userinfo (user_id, user_pw, cust_code, db_view, db_edit, "
                       "db_del) values (?, ?, '1001', 'Y', 'Y', 'Y')",
                   login);
}

void SvQmxSystem::CreateRegistry() {
  CreateCentralRegistry(session_);
  // From here on AddUser also writes logins, and the destructor drops the registry.
  registry_ = true;
  const SqlParam admin[] = {SqlParam::Text(Scrambled(kAdminPassword))};
  // The table is named without a database, so this relies on CreateCentralRegistry leaving the
  // registry selected. Code '1001' is the number in kOfficeKey, with which the password is
  // scrambled.
  session_.Execute(
      "insert into tbl_qmb_customer (cust_code, aduser_id, aduser_pw, LocalDB, WanDB) "
      "values ('1001', 'admin', ?, 'Y', 'N')",
      admin);
}

// Sends the password in plain form, while the registry holds the scrambled one. It needs
// login_hours above 0, since only then are the registry and the settings that lead to it set up.
std::string SvQmxSystem::LogOnToDsQmx(std::string_view user_id, bool administrator) {
  FieldList fields;
  fields.Set("Host", "WAN");
  if (administrator) {
    fields.Set("aduser_id", user_id);
    fields.Set("cust_code", "1001");
    fields.Set("aduser_pw", kAdminPassword);
  } else {
    fields.Set("user_id", user_id);
    fields.Set("user_pw", kUserPassword);
  }
  const std::string proc = administrator ? "AdLogIn" : "LogIn";
  return Request(installation_->Port(), RequestLine("DBUse", proc, fields.Text())).Status();
}

void SvQmxSystem::StartSite(const SvQmxOptions& options) {
  fs::create_directories(site_folder_ / "Execute");
  site_answers_ = {{"rtn", std::to_string(options.rtn)},
                   {"ipget", options.outside_address},
                   {"home_status", std::to_string(options.home_status)}};
  // Written before the process starts, because its command line names this file.
  WriteSiteConfig();
  site_ = std::make_unique<platform::ChildProcess>(
      (fs::path(QMX_STAGE_BIN) / "qmx-site").string(),
      std::vector<std::string>{"--port", "0", "--port-file", (site_folder_ / "port").string(),
                               "--record", (site_folder_ / "publications").string(), "--execute",
                               (site_folder_ / "Execute").string(), "--config",
                               (site_folder_ / "config").string()},
      platform::ChildOptions{.environment = {},
                             .output_file = (site_folder_ / "site.log").string()});
  // The port file's appearance is the sign that the site is up; on a timeout the site's own log is
  // shown.
  ASSERT_TRUE(WaitUntil(10s, [&] { return fs::exists(site_folder_ / "port"); }))
      << test::ReadTextFile(site_folder_ / "site.log");
}

void SvQmxSystem::WriteSiteConfig() {
  std::string text;
  for (const auto& [name, value] : site_answers_) text += name + "=" + value + "\n";
  const fs::path file = site_folder_ / "config";
  // Writes a second file and renames it over the first, so that the running site reads either the
  // old answers or the new ones, not half a file. The temporary stream closes at the end of this
  // statement, so the text is complete before the rename.
  std::ofstream(file.string() + ".new", std::ios::binary) << text;
  fs::rename(file.string() + ".new", file);
}

// Knows only the names StartSite put in: "rtn", "ipget" and "home_status". Another name changes no
// answer, and the file is rewritten with the same values.
void SvQmxSystem::SetSiteAnswer(std::string_view name, std::string_view value) {
  for (auto& [known, current] : site_answers_) {
    if (known == name) current = value;
  }
  WriteSiteConfig();
}

std::vector<std::string> SvQmxSystem::Publications() const {
  std::istringstream lines(test::ReadTextFile(site_folder_ / "publications"));
  std::vector<std::string> records;
  for (std::string line; std::getline(lines, line);) records.push_back(line);
  return records;
}

// Goes through the socket files in the run folder and asks /proc which program owns each pid,
// since the file name gives only the number. A socket left by an ended process has no exe link and
// is passed over.
std::optional<long> SvQmxSystem::SvQmxPid(std::chrono::milliseconds limit) {
  std::optional<long> pid;
  WaitUntil(limit, [&] {
    std::error_code missing;  // the run folder comes with the first program
    for (const fs::directory_entry& entry :
         fs::directory_iterator(installation_->RunFolder(), missing)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with("win-") || !name.ends_with(".sock")) continue;
      // Removes "win-" (4) and ".sock" (5): "win-1234.sock" has 13 characters, so 4 are taken from
      // position 4, giving 1234.
      const long found = std::stol(name.substr(4, name.size() - 9));
      std::error_code error;
      const fs::path exe =
          fs::read_symlink(fs::path("/proc") / std::to_string(found) / "exe", error);
      // Linux adds " (deleted)" to the link once the program file is removed, so a process still
      // running from such a file does not match.
      if (!error && exe.filename() == "SvQMX") pid = found;
    }
    return pid.has_value();
  });
  return pid;
}

std::optional<long> SvQmxSystem::NextSvQmxPid(long previous, std::chrono::milliseconds limit) {
  std::optional<long> next;
  WaitUntil(limit, [&] {
    next = SvQmxPid(0ms);
    return next && *next != previous;
  });
  // Compared again because after a timeout next may still hold the previous pid.
  return next && *next != previous ? next : std::nullopt;
}

// Can block for long: up to 20 seconds until SvQMX appears, and then for its answer. Without a
// process the result is nullopt.
std::optional<std::string> SvQmxSystem::Control(std::string_view word) {
  std::optional<long> pid = SvQmxPid();
  if (!pid) return std::nullopt;
  return platform::QueryWindow(*pid, platform::kFrameControl, word, 60s);
}

// The added line break makes the end exact, so "WindowState=Start" does not match
// "WindowState=Starting". The beginning is not anchored: "State=Start" would match too. While no
// SvQMX runs, one check can take Control's 20 seconds and overrun a shorter limit.
bool SvQmxSystem::WaitForStatus(std::string_view line, std::chrono::milliseconds limit) {
  const std::string wanted = std::string(line) + "\n";
  return WaitUntil(limit, [&] {
    std::optional<std::string> status = Control("status");
    return status && status->find(wanted) != std::string::npos;
  });
}

// Each try uses a new socket that closes on leaving the lambda, so the server sees a connection
// that sends nothing.
bool SvQmxSystem::WaitForMessagePort(std::chrono::milliseconds limit) {
  return WaitUntil(limit, [&] {
    asio::io_context io;
    asio::ip::tcp::socket probe(io);
    asio::error_code error;
    probe.connect({asio::ip::address_v4::loopback(), message_port_}, error);
    return !error;
  });
}

// A process that ended but was not reaped yet counts as ended.
bool SvQmxSystem::WaitForEnd(long pid, std::chrono::milliseconds limit) {
  return WaitUntil(limit, [&] {
    const std::string stat = test::ReadTextFile(fs::path("/proc") / std::to_string(pid) / "stat");
    // A stat line looks like "1234 (SvQMX) S 1 ...". The name may itself contain ')', so the last
    // one is taken, and the state letter stands two characters after it.
    const size_t state = stat.rfind(')');
    return stat.empty() || state == std::string::npos || stat.substr(state + 2, 1) == "Z";
  });
}

// A plain search in the log, so text may be just the beginning of the notice, and one written at
// any time since the start counts.
bool SvQmxSystem::Noticed(std::string_view title, std::string_view text) const {
  return Log().find("[" + std::string(title) + "] " + std::string(text)) != std::string::npos;
}

}  // namespace qmx::testing
