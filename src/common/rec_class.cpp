/*
 * Reads and writes machine-wide settings in the settings store, under two subkeys. Ports and the
 * local database flag go to the store on each call, without the lock. The customer number and the
 * three published addresses are cached in members guarded by one mutex, where an empty string
 * means "not read yet". The customer number is also scrambled on its way in and unscrambled on its
 * way out, with a key from the server settings.
 */
#include "common/rec_class.h"

#include "common/scrambler.h"
#include "common/server_settings.h"
#include "common/settings_store.h"

namespace qmx {
namespace {

// ASCII letters to upper case, leaving both bytes of a double-byte code page
// 949 character alone (its second byte may look like an ASCII letter).
std::string UpperCp949(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte skips the byte after it: in the pair B0 61 the 61 is not an "a" and must stay.
    if (c >= 0x81 && c <= 0xFE) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      text[i] = static_cast<char>(c - 32);
    }
  }
  return text;
}

}  // namespace

std::string TrecClass::CustomerNumber() {
  std::lock_guard lock(mutex_);
  if (!customer_number_.empty()) return customer_number_;
  std::string stored = ReadSetting("recClassID", kQmbSubkey);
  if (stored.empty()) return {};
  ServerSettings settings = LoadServerSettings();
  // Nothing is cached on this path, so a key set later takes effect on the next call.
  if (!settings.customer_key) return {};
  try {
    customer_number_ = UpperCp949(UnscrambleText(
        stored, *settings.customer_key, {settings.scramble_multiplier, settings.scramble_addend}));
  } catch (const ScrambleError&) {
    return {};  // a damaged value reads like an absent one
  }
  return customer_number_;
}

void TrecClass::SetCustomerNumber(std::string_view number) {
  std::lock_guard lock(mutex_);
  const ServerSettings settings = LoadServerSettings();
  if (!settings.customer_key) throw ScrambleError("the setting CustomerKey is not set");
  WriteSetting("recClassID",
               ScrambleText(number, *settings.customer_key,
                            {settings.scramble_multiplier, settings.scramble_addend}),
               kQmbSubkey);
  // Emptied rather than filled with number, so that the next read goes through the store and
  // returns the upper-cased form.
  customer_number_.clear();
}

int TrecClass::DbServerPort() {
  return PortSetting(ReadSetting("DsPort", kCommonSubkey), kDefaultDbServerPort);
}

int TrecClass::MessageServerPort() {
  return PortSetting(ReadSetting("SvPort", kCommonSubkey), kDefaultMessageServerPort);
}

bool TrecClass::IsLocalDb() {
  return ParseBooleanText(ReadSetting("LocalDB", kQmbSubkey));
}

void TrecClass::SetLocalDb(bool flag) {
  WriteSetting("LocalDB", BooleanText(flag), kQmbSubkey);
}

// The cache parameter refers to one of the members, so it is read and filled only under the lock,
// and the caller gets a copy.
std::string TrecClass::CachedCommon(std::string& cache, std::string_view name) {
  std::lock_guard lock(mutex_);
  if (cache.empty()) cache = ReadSetting(name, kCommonSubkey);
  return cache;
}

void TrecClass::UpdateCommon(std::string& cache, std::string_view name, std::string_view text) {
  std::lock_guard lock(mutex_);
  // The comparison is with the cached text, not the store, which saves a write when the same
  // address is published again.
  if (cache == text) return;
  WriteSetting(name, text, kCommonSubkey);
  // Updated only after the write; if that throws, the cache keeps the old text and the same call
  // can be repeated.
  cache = text;
}

std::string TrecClass::PublishedPc() {
  return CachedCommon(published_pc_, "SvQMXpc");
}
std::string TrecClass::PublishedLan() {
  return CachedCommon(published_lan_, "SvQMXgp");
}
std::string TrecClass::PublishedWan() {
  return CachedCommon(published_wan_, "SvQMXwp");
}

void TrecClass::SetPublishedPc(std::string_view text) {
  UpdateCommon(published_pc_, "SvQMXpc", text);
}
void TrecClass::SetPublishedLan(std::string_view text) {
  UpdateCommon(published_lan_, "SvQMXgp", text);
}
void TrecClass::SetPublishedWan(std::string_view text) {
  UpdateCommon(published_wan_, "SvQMXwp", text);
}

TrecClass& RecClass() {
  // Initialisation of a local static is thread-safe, so simultaneous first calls still share one
  // instance.
  static TrecClass instance;
  return instance;
}

}  // namespace qmx
