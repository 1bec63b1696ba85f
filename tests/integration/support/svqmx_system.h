// Test support for the message server: a private installation with the real
// DsQMX and SvQMX, an office database "dataqmb" on the private MariaDB with
// the users a test names, and the stand-in maker's site as a child process.
// DsQMX starts SvQMX as it does in an office; the test reaches SvQMX on its
// message port and on its window endpoint, as the control tool does.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dsqmx_process.h"
#include "platform/child_process.h"
#include "private_mariadb.h"
#include "release/up_file.h"
#include "sql/mysql_session.h"

namespace qmx::testing {

struct SvQmxUser {
  std::string user_id;
  std::string user_name;  // UTF-8
  std::string postion;    // UTF-8
};

// A file of the site's release: served under /Execute/<dir>/<name> and named
// in the offered list with its real size.
struct ReleaseFile {
  std::string dir;
  std::string name;
  std::string version;
  std::string content;
  bool executable = false;
};

// Appends an update-list item for each release file, with its real size.
void AddReleaseItems(TUpFile& list, const std::vector<ReleaseFile>& files);

struct SvQmxOptions {
  // The DbState that DsQMX hands over: "OK" (the office database exists),
  // "DBNone" (LocalDB off) or "DBCreateError" (no office database).
  std::string db_state = "OK";
  std::vector<SvQmxUser> users{};
  // The stand-in site's answers.
  int home_status = 200;
  int rtn = 0;
  std::string outside_address = "203.0.113.7";
  // The addresses this machine would publish are stored as published.
  bool published_before = false;
  // Update lists: installed (Data/QMX.SV) and offered (/Execute/QMX.SV) as
  // (file name, version) pairs; no offered list at all when nullopt.
  std::vector<std::pair<std::string, std::string>> installed_files{};
  std::optional<std::vector<std::pair<std::string, std::string>>> offered_files =
      std::vector<std::pair<std::string, std::string>>{};
  // Real files of the release, after the offered_files entries in the list.
  std::vector<ReleaseFile> release_files{};
  // The release is signed with a key of the site's and the installation
  // trusts that key; false: no key is set at all.
  bool update_key = true;
  // [Server] MessageLoginHours: 0 takes logins on trust. Above 0 the users
  // are also in a central registry of their own, with kUserPassword, and
  // the administrator "admin" with kAdminPassword, so that they can log in
  // to DsQMX first (LogOnToDsQmx).
  int login_hours = 0;
  std::vector<std::pair<std::string, std::string>> server{};
};

inline constexpr std::string_view kUserPassword = "Secret1";
inline constexpr std::string_view kAdminPassword = "AdminPw";

class SvQmxSystem {
 public:
  // Starts the site and DsQMX, which starts SvQMX.
  explicit SvQmxSystem(SvQmxOptions options = {});
  ~SvQmxSystem();
  SvQmxSystem(const SvQmxSystem&) = delete;
  SvQmxSystem& operator=(const SvQmxSystem&) = delete;

  uint16_t MessagePort() const { return message_port_; }
  const DsQmxInstallation& Installation() const { return *installation_; }
  DsQmxProcess& DsQmx() { return *dsqmx_; }

  // SvQMX's process id once its window endpoint exists; nothing when it did
  // not appear within `limit`.
  std::optional<long> SvQmxPid(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // A control command ("start", "status", ...) and SvQMX's reply.
  std::optional<std::string> Control(std::string_view word);
  // Waits until the status holds `line` (such as "WindowState=Start").
  bool WaitForStatus(std::string_view line,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits until the message port accepts connections.
  bool WaitForMessagePort(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // The pid of an SvQMX other than `previous`, once one runs.
  std::optional<long> NextSvQmxPid(long previous,
                                   std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Waits until process `pid` has ended.
  static bool WaitForEnd(long pid, std::chrono::milliseconds limit = std::chrono::seconds(20));

  // What both programs wrote to their standard error (the notices), UTF-8.
  std::string Log() const { return dsqmx_->Stderr(); }
  // Whether the notice "[title] text" (UTF-8) was written.
  bool Noticed(std::string_view title, std::string_view text) const;
  // The publications the site received, one line each.
  std::vector<std::string> Publications() const;
  // Changes one answer of the running site: "rtn", "ipget" or "home-status".
  void SetSiteAnswer(std::string_view name, std::string_view value);

  // Adds a user to the office database (and to the registry, if there is
  // one).
  void AddUser(const SvQmxUser& user);
  // Logs `user_id` in to DsQMX from loopback as a desktop client does before
  // it logs in on the message port; the reply's status ("LogOn" when it
  // worked). `administrator`: the administrator's login instead.
  std::string LogOnToDsQmx(std::string_view user_id, bool administrator = false);

  // The site's release folder (served under /Execute/).
  std::filesystem::path ReleaseFolder() const { return site_folder_ / "Execute"; }
  // Signs the release folder as it is now.
  void SignRelease() const;
  // Publishes a new release: the offered list of `options` with its release
  // files, signed when options.update_key is set.
  void PublishRelease(const SvQmxOptions& options);
  // The installed update list (Data/QMX.SV) as (file name, version) pairs.
  std::vector<std::pair<std::string, std::string>> InstalledList() const;

  // Creates the office database with its tables and no users.
  void CreateOfficeDatabase();

 private:
  void StartSite(const SvQmxOptions& options);
  std::filesystem::path KeyFile() const { return site_folder_ / "release.key"; }
  void WriteSiteConfig();
  void CreateRegistry();

  PrivateMariaDb server_;
  MySqlSession session_;
  uint16_t message_port_;
  std::filesystem::path site_folder_;
  std::vector<std::pair<std::string, std::string>> site_answers_;
  std::unique_ptr<platform::ChildProcess> site_;
  std::unique_ptr<DsQmxInstallation> installation_;
  std::unique_ptr<DsQmxProcess> dsqmx_;
  bool registry_ = false;
};

}  // namespace qmx::testing
