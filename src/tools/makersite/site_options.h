// The stand-in site's command line, and the settings a running site re-reads
// from its config file on every request so that a test can change its answers
// without a restart.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qmx::site {

struct SiteOptionsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a running site may change: the answers of the publication, of the
// outside address and of the home page.
struct LiveSettings {
  std::string rtn = "0";             // sent as "rtn=<text>", as it stands
  std::optional<std::string> ipget;  // nothing: the peer's address
  int home_status = 200;
};

struct SiteOptions {
  int port = 0;  // 0: a free one
  std::string port_file;
  std::string bind = "127.0.0.1";
  std::string record;   // empty: posts are answered but not recorded
  std::string execute;  // empty: every "/Execute/" request is 404
  std::string config;   // empty: the live settings stay as given here
  LiveSettings live;
  bool help = false;
};

// Throws SiteOptionsError naming the option at fault.
SiteOptions ParseSiteOptions(const std::vector<std::string>& args);

std::string SiteUsage();

// The options' live settings with the config file's lines laid over them. A
// missing or unreadable config file changes nothing.
LiveSettings CurrentLiveSettings(const SiteOptions& options);

}  // namespace qmx::site
