// TrecClass: the machine-wide settings of the servers (ports, local database,
// customer number, last published addresses) over the settings store.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace qmx {

class TrecClass {
 public:
  static constexpr int kDefaultDbServerPort = 6719;
  static constexpr int kDefaultMessageServerPort = 6711;

  // Programs use the one instance of RecClass(); tests make their own.
  TrecClass() = default;
  TrecClass(const TrecClass&) = delete;
  TrecClass& operator=(const TrecClass&) = delete;

  // recClassID un-scrambled with the [Server] setting CustomerKey and
  // upper-cased; empty when absent, when the key is not set or when the stored
  // text does not un-scramble. Cached once it is not empty.
  std::string CustomerNumber();
  // Stores `number` scrambled with CustomerKey as recClassID, as an
  // installation does; ScrambleError when CustomerKey is not set.
  void SetCustomerNumber(std::string_view number);

  // Read on every call.
  int DbServerPort();
  int MessageServerPort();
  bool IsLocalDb();
  void SetLocalDb(bool flag);

  // Read once and cached while not empty; a setter writes only a changed value.
  std::string PublishedPc();
  std::string PublishedLan();
  std::string PublishedWan();
  void SetPublishedPc(std::string_view text);
  void SetPublishedLan(std::string_view text);
  void SetPublishedWan(std::string_view text);

 private:
  std::string CachedCommon(std::string& cache, std::string_view name);
  void UpdateCommon(std::string& cache, std::string_view name, std::string_view text);

  // Callers use the instance from one thread today; the lock keeps the
  // caches sound should that change.
  std::mutex mutex_;
  std::string customer_number_;
  std::string published_pc_;
  std::string published_lan_;
  std::string published_wan_;
};

// The process's instance, created on the first call.
TrecClass& RecClass();

}  // namespace qmx
