#include "msgserver/port/dsqmx_login_binding.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace qmx::sv {

bool DsQmxLoginBinding::Allows(std::string_view user_id, std::string_view peer_ip) {
  if (hours_ <= 0) return true;
  // The query is "<id>\n<address>", a zero-terminated text: an id holding
  // either byte could only ever ask about another id.
  if (user_id.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos) return false;
  std::string query(user_id);
  query += '\n';
  query += peer_ip;
  std::optional<std::string> reply =
      platform::QueryWindow(dsqmx_, platform::kFrameLoginQuery, query, kQueryTimeout);
  if (!reply) return false;
  // Anything but a whole number of seconds ("none") means no such login.
  int64_t age_seconds = 0;
  const char* end = reply->data() + reply->size();
  auto [stop, error] = std::from_chars(reply->data(), end, age_seconds);
  if (error != std::errc() || stop != end) return false;
  return age_seconds >= 0 && age_seconds <= int64_t{hours_} * 3600;
}

}  // namespace qmx::sv
