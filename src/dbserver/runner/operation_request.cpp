/*
 * Holds a request to the item limit at two moments. CheckLimits scans the raw lines up front,
 * testing count fields and, if asked, the number of key lines; it does not split "%" lists, so
 * ListEntries tests those when they are read. The early count and KeyLines share IsSessionLine, so
 * they agree on what a key is.
 */
#include "dbserver/runner/operation_request.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "common/settings_store.h"
#include "dbserver/runner/request_limits.h"

namespace qmx {
namespace {

// The session fields that the runner reads before the operation runs.
bool IsSessionLine(std::string_view line) {
  // A line without "=" is a key, even if it reads "Host".
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = line.substr(0, equals);
  for (std::string_view field : {"Host", "DbName", "$mySQL$", "Password", "UserId"}) {
    if (EqualsIgnoreAsciiCase(name, field)) return true;
  }
  return false;
}

// Throws RequestLimitError when `count` items are more than one request may name.
void CheckItemCount(uint64_t count, std::string_view what) {
  if (count > kMaxRequestItems) {
    throw RequestLimitError(std::string(what) + " names " + std::to_string(count) +
                            " items; a request may name " + std::to_string(kMaxRequestItems));
  }
}

}  // namespace

void OperationRequest::CheckCountField(std::string_view name) const {
  const std::string text = Get(name);
  uint64_t count = 0;
  const char* end = text.data() + text.size();
  // On overflow from_chars still moves past all the digits, so a huge number passes the ptr test
  // below; "12x" and "-1" stop short of the end. Empty text needs its own test because there ptr
  // equals end.
  const auto [ptr, error] = std::from_chars(text.data(), end, count);
  if (text.empty() || ptr != end) return;  // no whole number: the operations read none
  // A number too large for 64 bits is above the limit too.
  CheckItemCount(error == std::errc::result_out_of_range ? UINT64_MAX : count, name);
}

std::vector<std::string> OperationRequest::ListEntries(std::string_view name) const {
  std::vector<std::string> entries = SplitList(Get(name), '%');
  CheckItemCount(entries.size(), name);
  return entries;
}

void OperationRequest::CheckLimits(bool key_lines) const {
  for (const std::string& line : Lines()) {
    const std::string_view name = std::string_view(line).substr(0, line.find('='));
    // The length test comes first: on a shorter name size() - 3 would wrap around and substr would
    // throw.
    if (name.size() >= 3 && EqualsIgnoreAsciiCase(name.substr(name.size() - 3), "cnt"))
      CheckCountField(name);
  }
  if (key_lines) {
    const auto keys = std::count_if(Lines().begin(), Lines().end(),
                                    [](const std::string& line) { return !IsSessionLine(line); });
    CheckItemCount(static_cast<uint64_t>(keys), "the key list");
  }
}

std::vector<std::string> OperationRequest::KeyLines() const {
  std::vector<std::string> keys;
  for (const std::string& line : Lines()) {
    if (!IsSessionLine(line)) keys.push_back(line);
  }
  CheckItemCount(keys.size(), "the key list");
  return keys;
}

}  // namespace qmx
