/*
 * Runs a fixed table of checks against one HealthFacts and turns each outcome, thrown standard
 * exceptions included, into one HealthResult. RunHealthChecks walks kChecks in order; the entries
 * share one signature, so the disk and backup checks, which take plain values, are reached through
 * small adapters. The checks share no state and none uses another's result, but they run one after
 * another, so waits for servers that do not answer add up. A server that cannot be reached or
 * logged in to is critical; low disk space, missing folders, stale backups and a message server in
 * an unexpected state are warnings.
 */
#include "health/health_checks.h"

#include <algorithm>
#include <asio.hpp>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "admin/backup_folder.h"
#include "common/db_client.h"
#include "office/account_choice.h"
#include "platform/disk_space.h"
#include "sql/mysql_session.h"
#include "tools/qmxctl_command.h"
#include "tools/terminal_text.h"

namespace qmx {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kLoopback = "127.0.0.1";
constexpr uint64_t kMebibyte = uint64_t{1} << 20;
constexpr long kSecondsPerHour = 3600;

HealthResult Ok(std::string name, std::string detail) {
  return {HealthLevel::kOk, std::move(name), std::move(detail)};
}
HealthResult Warning(std::string name, std::string detail) {
  return {HealthLevel::kWarning, std::move(name), std::move(detail)};
}
HealthResult Critical(std::string name, std::string detail) {
  return {HealthLevel::kCritical, std::move(name), std::move(detail)};
}

// Whole seconds, cut rather than rounded: 10000 ms gives "10 s", 1500 ms gives "1 s".
std::string Seconds(std::chrono::milliseconds duration) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count()) + " s";
}

std::string LoopbackAddress(int port) {
  return std::string(kLoopback) + ":" + std::to_string(port);
}

// Empty when 127.0.0.1:`port` accepts a connection within `timeout`, else
// why not. The connection is closed at once without a byte: SvQMX takes a
// connection that says nothing for a client that left.
std::string ConnectFailure(int port, std::chrono::milliseconds timeout) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  bool done = false;
  asio::error_code result;
  socket.async_connect({asio::ip::make_address_v4(kLoopback), static_cast<unsigned short>(port)},
                       [&](const asio::error_code& error) {
                         result = error;
                         done = true;
                       });
  // Returns as soon as the handler has run, since the connect is the only work queued; the full
  // timeout passes only when the connect neither succeeds nor fails. A refused port is therefore
  // reported at once, with the system's message.
  io.run_for(timeout);
  asio::error_code ignored;
  // Closing also cancels a connect still pending, so the second run below ends promptly instead of
  // waiting for the system to give up. The error_code overload keeps a failed close from throwing.
  socket.close(ignored);
  if (!done) {
    // The handler refers to our locals: let it run, aborted, before they go.
    io.restart();
    io.run();
    return "no connection within " + Seconds(timeout);
  }
  return result ? result.message() : "";
}

// The value of the line "`name`=..." of a status reply; empty when none.
std::string StatusValue(std::string_view reply, std::string_view name) {
  // Takes one line per turn and returns the first match. With "WindowState=Start\r\nClientCount=3"
  // and the name "ClientCount", the first line is dropped up to its newline, and the second, which
  // ends without one, yields "3".
  while (!reply.empty()) {
    const size_t end = reply.find('\n');
    std::string_view line = reply.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The "=" must follow the name directly, so a longer key that merely begins with the name does
    // not match. The size test comes first because it keeps line[name.size()] within the line.
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=') {
      return std::string(line.substr(name.size() + 1));
    }
    if (end == std::string_view::npos) break;
    reply.remove_prefix(end + 1);
  }
  return "";
}

// The window states in which SvQMX serves its clients.
bool IsServingWindowState(std::string_view state) {
  return state == "Start" || state == "UpdateUse";
}

HealthResult CheckTempSpace(const HealthFacts& facts) {
  return CheckFreeSpace("Disk Temp", facts.temp_folder,
                        static_cast<uint64_t>(facts.settings.min_free_disk_mb));
}

HealthResult CheckUserFileSpace(const HealthFacts& facts) {
  return CheckFreeSpace("Disk UserFile", facts.user_file_folder,
                        static_cast<uint64_t>(facts.settings.min_free_disk_mb));
}

HealthResult CheckBackups(const HealthFacts& facts) {
  return CheckNightlyBackups(facts.settings.backup_folder, facts.settings.backup_max_age_hours,
                             facts.now);
}

struct HealthCheck {
  std::string_view name;  // for a check that fails with an exception
  HealthResult (*run)(const HealthFacts& facts);
};

// The order here is the order of the results. The names repeat those the checks put in their own
// results, so a check that throws is still listed under its usual name.
constexpr HealthCheck kChecks[] = {
    {"DsQMX", CheckDatabaseServer},
    {"SvQMX", CheckMessageServer},
    {"MariaDB", CheckMariaDb},
    {"Disk Temp", CheckTempSpace},
    {"Disk UserFile", CheckUserFileSpace},
    {"Backups", CheckBackups},
};

}  // namespace

HealthResult CheckDatabaseServer(const HealthFacts& facts) {
  constexpr std::string_view kName = "DsQMX";
  const std::string address = LoopbackAddress(facts.db_port);
  // The empty answer of a reference-store lookup (the suit codes of no kind):
  // it runs on DsQMX's main thread, so an answer also shows that thread is
  // not stuck.
  DbClient client(
      std::string(kLoopback), facts.db_port,
      {.time_limit = facts.timeout, .max_line_length = 64 * 1024, .max_result_size = kMebibyte});
  // Taken from the steady clock, so that a change of the system time during the exchange cannot
  // distort the milliseconds reported.
  const Clock::time_point start = Clock::now();
  const DbReply reply =
      client.Exchange({.cmd = "DBUseIsam", .proc = "getGubn", .field_value = "", .upload = ""});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  if (reply.outcome == DbOutcome::kConnectFailed) return Critical(std::string(kName), reply.error);
  // Only the outcome counts, not the content of the reply: an empty answer is as good as any
  // other. A failed connect was handled above, so what remains here is a server that was reached
  // but gave no usable reply.
  if (reply.outcome != DbOutcome::kReply) {
    return Critical(std::string(kName), "no answer on " + address + ": " + reply.error);
  }
  return Ok(std::string(kName), address + " answered in " + std::to_string(took.count()) + " ms");
}

HealthResult CheckMessageServer(const HealthFacts& facts) {
  constexpr std::string_view kName = "SvQMX";
  const ControlExchange status = QueryMessageServer(std::nullopt, "status", facts.timeout);
  if (!status.server) return Critical(std::string(kName), "not running");
  const std::string process = "process " + std::to_string(*status.server);
  if (!status.reply) {
    return Critical(std::string(kName),
                    process + " did not answer \"status\" within " + Seconds(facts.timeout));
  }
  const std::string port = "message port " + std::to_string(facts.message_port);
  // Tested before the states are judged, so a closed port is critical even when the status reply
  // itself looks healthy.
  if (const std::string failure = ConnectFailure(facts.message_port, facts.timeout);
      !failure.empty()) {
    return Critical(std::string(kName), process + ", " + port + " closed: " + failure);
  }
  const std::string server_state = Cp949ToUtf8Tolerant(StatusValue(*status.reply, "ServerState"));
  const std::string window_state = Cp949ToUtf8Tolerant(StatusValue(*status.reply, "WindowState"));
  const std::string detail =
      process + ", ServerState=" + server_state + ", WindowState=" + window_state +
      ", ClientCount=" + StatusValue(*status.reply, "ClientCount") + ", " + port + " open";
  // A line absent from the reply reads as an empty value, which matches neither "OK" nor a serving
  // state, so an incomplete status ends as a warning and not as a pass.
  if (server_state != "OK" || !IsServingWindowState(window_state)) {
    return Warning(std::string(kName), detail);
  }
  return Ok(std::string(kName), detail);
}

HealthResult CheckMariaDb(const HealthFacts& facts) {
  constexpr std::string_view kName = "MariaDB";
  const MySqlTarget target =
      ChooseMySqlTarget(facts.settings, "", "", "", "", DatabaseChoice::kNone);
  const std::string where = (target.socket.empty() ? target.host + ":" + std::to_string(target.port)
                                                   : target.host + " (" + target.socket + ")") +
                            " as " + target.user;
  if (target.host.empty()) return Critical(std::string(kName), "MySqlHost is not set");
  try {
    MySqlSession session;
    session.Connect(target);
    // The result is not looked at; that the query returns without throwing is the proof. Only
    // MySqlError is caught here, and other standard exceptions go up to RunHealthChecks.
    session.Query("select 1");
  } catch (const MySqlError& error) {
    // The server's own words; they never hold the password.
    return Critical(std::string(kName), where + ": " + error.what());
  }
  return Ok(std::string(kName), "SELECT 1 on " + where);
}

HealthResult CheckFreeSpace(std::string name, const fs::path& folder, uint64_t min_free_mb) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    return Warning(std::move(name), folder.string() + " is missing");
  }
  // Opened only to learn whether the folder can be listed; is_directory can succeed on a folder
  // whose entries this account may not read.
  fs::directory_iterator readable(folder, error);
  if (error) {
    return Warning(std::move(name), folder.string() + " cannot be read: " + error.message());
  }
  const std::optional<uint64_t> free_bytes = platform::FreeDiskBytes(folder);
  if (!free_bytes) {
    return Warning(std::move(name), "the free space of " + folder.string() + " is unknown");
  }
  // Rounded down to whole MiB before the comparison: with a minimum of 1024, 1023.9 MiB free
  // counts as 1023 and warns, while exactly 1024 passes.
  const uint64_t free_mb = *free_bytes / kMebibyte;
  std::string detail = std::to_string(free_mb) + " MB free in " + folder.string();
  if (free_mb < min_free_mb) {
    return Warning(std::move(name),
                   detail + ", below MinFreeDiskMB " + std::to_string(min_free_mb));
  }
  return Ok(std::move(name), std::move(detail));
}

HealthResult CheckNightlyBackups(const std::string& backup_folder, int max_age_hours,
                                 std::time_t now) {
  constexpr std::string_view kName = "Backups";
  if (backup_folder.empty()) return Ok(std::string(kName), "no BackupFolder set, not checked");
  std::error_code error;
  if (!fs::is_directory(backup_folder, error)) {
    return Warning(std::string(kName), "BackupFolder " + backup_folder + " does not exist");
  }
  const std::vector<FinishedBackup> backups = FinishedNightlyBackups(backup_folder);
  if (backups.empty()) {
    return Warning(std::string(kName), "no finished backup in " + backup_folder);
  }
  // Picks by creation time, so the order in which the backups were listed does not matter.
  // Dereferencing is valid because the empty list has returned above.
  const FinishedBackup& newest = *std::max_element(
      backups.begin(), backups.end(),
      [](const FinishedBackup& a, const FinishedBackup& b) { return a.created < b.created; });
  // A backup from a clock that ran ahead counts as new, not as negative age.
  const long age_seconds = std::max<long>(0, static_cast<long>(now - newest.created));
  const std::string detail = "newest backup " + std::to_string(age_seconds / kSecondsPerHour) +
                             " h old: " + newest.folder.string();
  // Compares seconds, not the rounded hours shown in the text. With a limit of 26 hours, 93600
  // seconds still passes and 93601 warns, although both read "26 h old".
  if (age_seconds > static_cast<long>(max_age_hours) * kSecondsPerHour) {
    return Warning(std::string(kName),
                   detail + ", older than BackupMaxAgeHours " + std::to_string(max_age_hours));
  }
  return Ok(std::string(kName), detail);
}

std::vector<HealthResult> RunHealthChecks(const HealthFacts& facts) {
  std::vector<HealthResult> results;
  for (const HealthCheck& check : kChecks) {
    try {
      results.push_back(check.run(facts));
    } catch (const std::exception& error) {
      // Critical whatever the check, even for one that otherwise only warns. Each check thus adds
      // exactly one result, either its own or this one.
      results.push_back(Critical(std::string(check.name), error.what()));
    }
  }
  return results;
}

}  // namespace qmx
