// The server's own settings, section [Server] of the settings store: database
// accounts and addresses, the maker's site and the installation's fixed values.
// Every one is optional; an absent or malformed value takes the default below.
// No password or key is built in: those without a default stay empty (unset).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmx {

struct ServerSettings {
  std::string mysql_host = "LocalHost";
  int mysql_port = 3306;
  std::string mysql_socket;  // empty: the client library's default
  // Executable names of the MySQL server; the first running match wins.
  std::vector<std::string> mysql_process = {"mariadbd", "mysqld"};
  // Empty: the caller derives the folder (the running server's --datadir,
  // else /var/lib/mysql).
  std::string mysql_data_dir;
  // Empty: <data folder>/dataqmb/UserFile.
  std::string user_file_folder;
  std::string local_user = "opQMB";
  std::string local_password;
  std::string central_host;
  int central_port = 3306;
  std::string central_socket;  // for a CentralHost "localhost"; empty: the library's default
  std::string central_user = "ovrkq";
  std::string central_password;
  std::string maker_site;  // scheme and host
  std::string browser_page;
  // The maker's Ed25519 public key (hex) that signs update manifests; empty:
  // no update is trusted, so none is installed.
  std::string update_public_key;
  uint16_t scramble_multiplier = 52845;
  uint16_t scramble_addend = 22719;
  std::optional<uint16_t> scramble_default_key;
  std::optional<uint16_t> customer_key;  // the key of the scrambled customer number
  // An optional throttle: the dispatcher starts each request as it arrives.
  int dispatch_pause_ms = 0;
  // A client that takes no byte of its reply for this long is dropped.
  int send_timeout_seconds = 60;
  // Open connections of the database port; a further one is closed at once.
  int max_connections = 1024;
  // Open connections from one address, on each port of the two servers; a
  // further one is closed at once. Far above what one office machine opens,
  // and far below the ports' own caps, so that one machine cannot fill them.
  int max_connections_per_address = 64;
  // Office MySQL sessions are kept and reset between requests; false opens
  // a new session for every request.
  bool session_reuse = true;
  // Idle sessions kept for one account and database.
  int sessions_per_account = 32;
  // An idle session unused for this long is closed.
  int session_idle_seconds = 60;
  // A result up to this size is kept in memory and sent from there; a
  // larger one is written to Temp/ as it grows.
  int result_memory_kib = 1024;
  // A connection on which nothing arrives for this long, while none of its
  // requests is being answered, is closed. Far above the pauses of a desktop
  // client that keeps its connection between requests.
  int idle_timeout_seconds = 600;
  // A request line, once started, must arrive whole within this.
  int line_timeout_seconds = 120;
  // Partly received request lines of all connections hold at most this much
  // memory together; room for one line of the largest length (16 MiB) and
  // more.
  int line_memory_mb = 64;

  // The message server (SvQMX).
  // A message-port login of an id is accepted only from an address from
  // which the database server answered that id's login within this many
  // hours; 0 takes every login on trust.
  int message_login_hours = 24;
  // Open connections of the message port; a further one is closed at once.
  int message_max_connections = 1024;
  // Bytes of notices a message-port client may leave unread before it is
  // taken for one that stopped reading and is disconnected.
  int message_queue_kib = 1024;
  // A message-port connection on which nothing arrives for this long is
  // closed: desktop clients stay connected all day without a word, so this
  // is far longer (keepalive probes find vanished peers meanwhile).
  int message_idle_hours = 72;
  // Where the nightly backup writes a dated folder each night; empty: no
  // nightly backup, and the health check does not look for one.
  std::string backup_folder;
  // Finished nightly backups kept; older ones are removed after a new one.
  int backups_kept = 14;
  // The health check warns when the newest finished backup is older.
  int backup_max_age_hours = 36;
  // The health check warns when Temp/ or the user-file folder has less free.
  int min_free_disk_mb = 1024;
};

// Reads [Server] afresh. Throws SettingsError only when the store cannot be
// reached at all.
ServerSettings LoadServerSettings();

}  // namespace qmx
