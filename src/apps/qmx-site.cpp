// qmx-site: a stand-in for the maker's web site, so that SvQMX and the
// updater can be run and tested without the real one. See --help.
#include <iostream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/signals.h"
#include "tools/makersite/site_options.h"
#include "tools/makersite/stand_in_site.h"
#include "tools/tool_main.h"

namespace {

constexpr int kUsageExit = 2;
constexpr int kErrorExit = 1;

int Run(int argc, char** argv) {
  qmx::site::SiteOptions options;
  try {
    options = qmx::site::ParseSiteOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const qmx::site::SiteOptionsError& error) {
    std::cerr << "qmx-site: " << error.what() << '\n' << qmx::site::SiteUsage();
    return kUsageExit;
  }
  if (options.help) {
    std::cout << qmx::site::SiteUsage();
    return 0;
  }
  qmx::platform::KeepNewFilesPrivate();
  qmx::site::StandInSite site(options);
  // Before the serving threads start, so that they inherit the blocked signals.
  qmx::platform::SignalWatcher signals([&site] { site.Stop(); });
  site.Start();
  site.Wait();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return qmx::RunToolMain("qmx-site", Run, argc, argv, kErrorExit);
}
