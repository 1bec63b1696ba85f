/*
 * Builds the server's settings by laying the values of one section over the defaults of a fresh
 * ServerSettings. The section is read once per call, so the fields of one result come from the
 * same reading of the file, and nothing is cached between calls. Most lines pass the field's
 * present value, still its default, as the fallback. Numbers outside their range fall back to that
 * default and are not moved to the nearest bound.
 */
#include "common/server_settings.h"

#include <limits>

#include "common/settings_store.h"

namespace qmx {
namespace {

constexpr int64_t kMaxWord = 0xFFFF;

// An empty value counts as absent. Blanks are not trimmed, so a value of one space replaces the
// fallback.
std::string TextOr(const FieldList& values, std::string_view name, std::string fallback) {
  std::string value = values.Get(name);
  return value.empty() ? fallback : value;
}

// The range check comes before the cast, so 70000 gives the fallback and not its low 16 bits,
// 4464.
uint16_t WordOr(const FieldList& values, std::string_view name, uint16_t fallback) {
  return static_cast<uint16_t>(IntegerSetting(values.Get(name), fallback, 0, kMaxWord));
}

// The fallback -1 lies outside 0..65535 and therefore marks an absent, malformed or out-of-range
// value. Zero stays a real value, distinct from unset.
std::optional<uint16_t> OptionalWord(const FieldList& values, std::string_view name) {
  int64_t value = IntegerSetting(values.Get(name), -1, 0, kMaxWord);
  if (value < 0) return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace

ServerSettings LoadServerSettings() {
  const FieldList values = ReadSettingsSection(kServerSection);
  ServerSettings settings;
  settings.mysql_host = TextOr(values, "MySqlHost", settings.mysql_host);
  settings.mysql_port = PortSetting(values.Get("MySqlPort"), settings.mysql_port);
  settings.mysql_socket = values.Get("MySqlSocket");
  // The built-in names are replaced as a whole, and only if at least one piece is left: "," yields
  // no names and keeps them. The order of the pieces is kept, since the first running match wins.
  if (std::vector<std::string> names = SplitList(values.Get("MySqlProcess"), ','); !names.empty()) {
    settings.mysql_process = std::move(names);
  }
  settings.mysql_data_dir = values.Get("MySqlDataDir");
  settings.user_file_folder = values.Get("UserFileFolder");
  settings.local_user = TextOr(values, "LocalUser", settings.local_user);
  settings.local_password = values.Get("LocalPassword");
  settings.central_host = values.Get("CentralHost");
  settings.central_port = PortSetting(values.Get("CentralPort"), settings.central_port);
  settings.central_socket = values.Get("CentralSocket");
  settings.central_user = TextOr(values, "CentralUser", settings.central_user);
  settings.central_password = values.Get("CentralPassword");
  settings.maker_site = values.Get("MakerSite");
  settings.browser_page = values.Get("BrowserPage");
  settings.update_public_key = values.Get("UpdatePublicKey");
  settings.scramble_multiplier = WordOr(values, "ScrambleMultiplier", settings.scramble_multiplier);
  settings.scramble_addend = WordOr(values, "ScrambleAddend", settings.scramble_addend);
  // No fallback number here: KeyFromOfficeCode must be able to tell an unset key from key 0, and
  // throws when it needs one that is unset.
  settings.scramble_default_key = OptionalWord(values, "ScrambleDefaultKey");
  settings.customer_key = OptionalWord(values, "CustomerKey");
  // The upper bound is the largest int, so the cast cannot change the number; 0 means no pause.
  settings.dispatch_pause_ms =
      static_cast<int>(IntegerSetting(values.Get("DispatchPauseMs"), settings.dispatch_pause_ms, 0,
                                      std::numeric_limits<int>::max()));
  // The bounds are one second and one day. Both "0" and "90000" fall outside and leave the default
  // of 60.
  settings.send_timeout_seconds = static_cast<int>(
      IntegerSetting(values.Get("SendTimeoutSeconds"), settings.send_timeout_seconds, 1, 86'400));
  settings.max_connections = static_cast<int>(
      IntegerSetting(values.Get("MaxConnections"), settings.max_connections, 1, 65'536));
  settings.max_connections_per_address = static_cast<int>(IntegerSetting(
      values.Get("MaxConnectionsPerAddress"), settings.max_connections_per_address, 1, 65'536));
  // ParseBooleanText reads empty text as false, so without this test an absent setting would turn
  // the default true into false.
  if (std::string reuse = values.Get("SessionReuse"); !reuse.empty()) {
    settings.session_reuse = ParseBooleanText(reuse);
  }
  settings.sessions_per_account = static_cast<int>(
      IntegerSetting(values.Get("SessionsPerAccount"), settings.sessions_per_account, 1, 1024));
  settings.session_idle_seconds = static_cast<int>(
      IntegerSetting(values.Get("SessionIdleSeconds"), settings.session_idle_seconds, 1, 86'400));
  settings.result_memory_kib = static_cast<int>(
      IntegerSetting(values.Get("ResultMemoryKiB"), settings.result_memory_kib, 0, 1'048'576));
  settings.idle_timeout_seconds = static_cast<int>(
      IntegerSetting(values.Get("IdleTimeoutSeconds"), settings.idle_timeout_seconds, 1, 86'400));
  settings.line_timeout_seconds = static_cast<int>(
      IntegerSetting(values.Get("LineTimeoutSeconds"), settings.line_timeout_seconds, 1, 86'400));
  // The top value of 4096 MB exceeds a 32-bit int once expressed in bytes, so code that converts
  // it must widen before multiplying.
  settings.line_memory_mb = static_cast<int>(
      IntegerSetting(values.Get("LineMemoryMB"), settings.line_memory_mb, 1, 4096));
  // Zero is let through because it has a meaning of its own here, unlike in the timeouts above,
  // which start at 1.
  settings.message_login_hours = static_cast<int>(
      IntegerSetting(values.Get("MessageLoginHours"), settings.message_login_hours, 0, 87'600));
  settings.message_max_connections = static_cast<int>(IntegerSetting(
      values.Get("MessageMaxConnections"), settings.message_max_connections, 1, 65'536));
  settings.message_queue_kib = static_cast<int>(
      IntegerSetting(values.Get("MessageQueueKiB"), settings.message_queue_kib, 16, 1'048'576));
  settings.message_idle_hours = static_cast<int>(
      IntegerSetting(values.Get("MessageIdleHours"), settings.message_idle_hours, 1, 8'760));
  settings.backup_folder = values.Get("BackupFolder");
  settings.backups_kept =
      static_cast<int>(IntegerSetting(values.Get("BackupsKept"), settings.backups_kept, 1, 1000));
  settings.backup_max_age_hours = static_cast<int>(
      IntegerSetting(values.Get("BackupMaxAgeHours"), settings.backup_max_age_hours, 1, 87'600));
  // As with LineMemoryMB, the upper bound needs 64-bit arithmetic when converted to bytes.
  settings.min_free_disk_mb = static_cast<int>(
      IntegerSetting(values.Get("MinFreeDiskMB"), settings.min_free_disk_mb, 0, 1'048'576));
  return settings;
}

}  // namespace qmx
