// The declared types of the ENUM and SET columns of tables, shared by every
// session of the process for a short while. Result metadata does not carry
// an ENUM's values, and reading them from the server's catalogue costs more
// than most statements of a request, each of which has a session of its own.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qmx {

// (column, declared type such as "enum('Y','N')") of one table.
using DeclaredColumnTypes = std::vector<std::pair<std::string, std::string>>;

class DeclaredTypeCache {
 public:
  // Long enough to spare the catalogue on busy days, short enough that a
  // table changed from outside is seen again soon.
  static constexpr std::chrono::seconds kLifetime{60};

  // `table` names the server, database and table.
  std::optional<DeclaredColumnTypes> Find(const std::string& table);
  void Store(const std::string& table, DeclaredColumnTypes types);
  // After this process created or re-created tables.
  void Forget();

 private:
  struct Entry {
    DeclaredColumnTypes types;
    std::chrono::steady_clock::time_point read;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// The process's cache.
DeclaredTypeCache& DeclaredTypes();

}  // namespace qmx
