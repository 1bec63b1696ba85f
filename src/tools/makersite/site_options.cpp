/*
 * Parses the command line into SiteOptions and works out the settings that hold at a given moment.
 * ParseSiteOptions runs once and is strict: an unknown option, a missing value or a bad number
 * throws. CurrentLiveSettings starts from the parsed live settings and lays the config file over
 * them, skipping lines it cannot use. Both use StatusNumber for the home page status, so the same
 * range holds in either place.
 */
#include "tools/makersite/site_options.h"

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "common/settings_store.h"

namespace qmx::site {
namespace {

// A config file is a handful of lines; reading no more keeps a runaway file
// from costing every request.
constexpr std::streamsize kMaxConfigBytes = 64 * 1024;

// `option` serves only to name the culprit in the message; both ends of the range are accepted.
int StatusNumber(std::string_view text, std::string_view option) {
  const std::optional<int64_t> value = ParseIntegerText(text);
  if (!value || *value < 100 || *value > 599) {
    throw SiteOptionsError(std::string(option) + ": an HTTP status 100..599 is needed");
  }
  return static_cast<int>(*value);
}

// Zero is accepted because it asks for a free port.
int PortNumber(std::string_view text) {
  const std::optional<int64_t> value = ParseIntegerText(text);
  if (!value || *value < 0 || *value > 65535) {
    throw SiteOptionsError("--port: a port 0..65535 is needed");
  }
  return static_cast<int>(*value);
}

// A bad line of a config file is skipped rather than stopping the site.
void ApplyConfigLine(std::string_view line, LiveSettings& live) {
  // The first "=" splits the line, so "rtn=a=b" sets rtn to "a=b". Names must match exactly: with
  // a space before the "=", the line is ignored.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  if (name == "rtn") {
    live.rtn = value;
  } else if (name == "ipget") {
    live.ipget = std::string(value);
  } else if (name == "home_status") {
    // StatusNumber throws before the assignment, so a bad number leaves the status from the
    // options or an earlier line in force.
    try {
      live.home_status = StatusNumber(value, name);
    } catch (const SiteOptionsError&) {
    }
  }
}

}  // namespace

SiteOptions ParseSiteOptions(const std::vector<std::string>& args) {
  using Setter = std::function<void(SiteOptions&, const std::string&)>;
  // Every option in this table takes exactly one value; a new option of that kind needs an entry
  // here and a line in SiteUsage. The string_view keys point to literals, which outlive the static
  // map.
  static const std::map<std::string_view, Setter> kValueOptions = {
      {"--port", [](SiteOptions& o, const std::string& v) { o.port = PortNumber(v); }},
      {"--port-file", [](SiteOptions& o, const std::string& v) { o.port_file = v; }},
      {"--bind", [](SiteOptions& o, const std::string& v) { o.bind = v; }},
      {"--ipget", [](SiteOptions& o, const std::string& v) { o.live.ipget = v; }},
      {"--rtn", [](SiteOptions& o, const std::string& v) { o.live.rtn = v; }},
      {"--home-status",
       [](SiteOptions& o, const std::string& v) {
         o.live.home_status = StatusNumber(v, "--home-status");
       }},
      {"--record", [](SiteOptions& o, const std::string& v) { o.record = v; }},
      {"--execute", [](SiteOptions& o, const std::string& v) { o.execute = v; }},
      {"--config", [](SiteOptions& o, const std::string& v) { o.config = v; }},
  };
  SiteOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help") {
      // Parsing goes on after --help, so a wrong option later in the line still throws.
      options.help = true;
      continue;
    }
    const auto found = kValueOptions.find(option);
    if (found == kValueOptions.end()) throw SiteOptionsError(option + ": unknown option");
    if (i + 1 >= args.size()) throw SiteOptionsError(option + ": needs a value");
    // The next argument is taken as the value whatever it looks like: "--record --bind" records to
    // a file named "--bind". When an option is repeated, the last value wins.
    found->second(options, args[++i]);
  }
  return options;
}

// The defaults are written out by hand here, so a change to those in SiteOptions or LiveSettings
// has to be made in this text too.
std::string SiteUsage() {
  return "usage: qmx-site [options]\n"
         "A stand-in for the maker's web site, for runs and tests.\n"
         "  --port N          port to listen on; 0 (default): a free one\n"
         "  --port-file F     write the port to F once listening\n"
         "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
         "  --ipget TEXT      answer of /QMB/ipget.php (default: the caller's address)\n"
         "  --rtn TEXT        rtn of the address publication's answer (default 0)\n"
         "  --home-status N   status of the home page (default 200; 503 imitates a\n"
         "                    site that cannot be reached)\n"
         "  --record FILE     append each address publication to FILE, one line\n"
         "                    pk=..&pc_name=..&real_ip=..&self_ip=.. (URL-encoded)\n"
         "  --execute DIR     serve /Execute/<path> from the files inside DIR\n"
         "  --config FILE     name=value lines read again on every request, which\n"
         "                    override the options above while the site runs:\n"
         "                    rtn=TEXT, ipget=TEXT, home_status=N\n"
         "Ends on SIGTERM or SIGINT; logs one line per request to stderr.\n";
}

LiveSettings CurrentLiveSettings(const SiteOptions& options) {
  // Works on a copy, so a line removed from the config file gives way to the command line's value
  // at the next call.
  LiveSettings live = options.live;
  if (options.config.empty()) return live;
  std::ifstream in(options.config, std::ios::binary);
  std::string text(static_cast<size_t>(kMaxConfigBytes), '\0');
  in.read(text.data(), kMaxConfigBytes);
  // Cut to what was really read. If the file could not be opened, gcount() is 0, the text becomes
  // empty and the loop does not run.
  text.resize(static_cast<size_t>(in.gcount()));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line feed; `start` then ends up one past the size, which ends the
    // loop.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ApplyConfigLine(line, live);
    start = end + 1;
  }
  return live;
}

}  // namespace qmx::site
