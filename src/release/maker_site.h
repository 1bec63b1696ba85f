// The maker's web site over HTTP (libcurl): the calls of the message server
// (and later the updater). Every failure of a call (no connection, an error
// status, a broken answer, a time limit passed) is a failed call, never a
// hang. Paths are appended to the site's address (scheme and host).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qmx {

inline constexpr std::string_view kPathOutsideAddress = "/QMB/ipget.php";
inline constexpr std::string_view kPathPublishAddress =
    "/lawyer/lawyer_main/local_server_ip_save.php";
inline constexpr std::string_view kPathExecute = "/Execute/";

struct MakerSiteLimits {
  std::chrono::milliseconds connect_timeout{5000};
  // The whole call, answer included.
  std::chrono::milliseconds call_timeout{30000};
  // A longer answer fails the call.
  size_t max_answer_bytes = 64 * 1024 * 1024;
  // A download has no whole-call limit (a large file on a slow line takes
  // its time), but one that moves no byte for this long fails.
  std::chrono::seconds download_stall{30};
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

class MakerSite {
 public:
  // `address`: the setting MakerSite, such as "http://host:port"; empty: every
  // call fails.
  explicit MakerSite(std::string address, MakerSiteLimits limits = {});

  // GET of the home page succeeded (a 2xx answer after redirects).
  bool Reachable() const;
  // The body of a GET of `path`; nothing when the call failed.
  std::optional<std::string> Get(std::string_view path) const;
  // The body of a URL-encoded form POST to `path`; nothing when it failed.
  std::optional<std::string> PostForm(std::string_view path, const FormFields& fields) const;

  // Gets each piece of an answer as it arrives; false ends the call, failed.
  using Sink = std::function<bool(std::string_view piece)>;
  // A GET of `path` whose body goes to `sink` piece by piece; true when the
  // whole answer arrived with a success status. The sink bounds the size.
  bool Download(std::string_view path, const Sink& sink) const;

 private:
  // A GET, or a form POST when `form` is given, collected up to the bound.
  std::optional<std::string> Call(std::string_view path, const FormFields* form) const;
  // The call itself; `whole_call_limit` false applies the stall limit instead.
  bool Perform(std::string_view path, const FormFields* form, const Sink& sink,
               bool whole_call_limit) const;

  std::string address_;
  MakerSiteLimits limits_;
};

}  // namespace qmx
