/*
 * Keeps declared column types per table under one mutex, with expired entries dropped when they
 * are looked up.
 */
#include "sql/declared_types.h"

namespace qmx {

std::optional<DeclaredColumnTypes> DeclaredTypeCache::Find(const std::string& table) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(table);
  if (found == entries_.end()) return std::nullopt;
  // The steady clock keeps an entry's age right when the system time is changed.
  if (std::chrono::steady_clock::now() - found->second.read > kLifetime) {
    entries_.erase(found);
    return std::nullopt;
  }
  // Returns a copy, which stays valid after the lock is released.
  return found->second.types;
}

void DeclaredTypeCache::Store(const std::string& table, DeclaredColumnTypes types) {
  std::lock_guard lock(mutex_);
  entries_[table] = {std::move(types), std::chrono::steady_clock::now()};
}

void DeclaredTypeCache::Forget() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

DeclaredTypeCache& DeclaredTypes() {
  static DeclaredTypeCache cache;
  return cache;
}

}  // namespace qmx
