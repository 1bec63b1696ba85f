#include "tools/makersite/site_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace qmx::site {
namespace {

TEST(SiteOptions, ReadsEveryOption) {
  const SiteOptions options = ParseSiteOptions(
      {"--port", "8080", "--port-file", "pf", "--bind", "0.0.0.0", "--ipget", "1.2.3.4", "--rtn",
       "gu_0", "--home-status", "503", "--record", "rec", "--execute", "ex", "--config", "cfg"});
  EXPECT_EQ(options.port, 8080);
  EXPECT_EQ(options.port_file, "pf");
  EXPECT_EQ(options.bind, "0.0.0.0");
  EXPECT_EQ(options.live.ipget, "1.2.3.4");
  EXPECT_EQ(options.live.rtn, "gu_0");
  EXPECT_EQ(options.live.home_status, 503);
  EXPECT_EQ(options.record, "rec");
  EXPECT_EQ(options.execute, "ex");
  EXPECT_EQ(options.config, "cfg");
  EXPECT_FALSE(options.help);
}

TEST(SiteOptions, DefaultsServeLocallyOnAFreePort) {
  const SiteOptions options = ParseSiteOptions({});
  // Port 0 asks the system for a free port when the site binds.
  EXPECT_EQ(options.port, 0);
  EXPECT_EQ(options.bind, "127.0.0.1");
  EXPECT_EQ(options.live.rtn, "0");
  EXPECT_EQ(options.live.ipget, std::nullopt);
  EXPECT_EQ(options.live.home_status, 200);
  EXPECT_TRUE(ParseSiteOptions({"--help"}).help);
}

TEST(SiteOptions, RefusesBadCommandLines) {
  // Covers a missing value, a port above 65535, text for a number, a status below the accepted
  // range and an unknown option.
  const std::vector<std::vector<std::string>> cases = {
      {"--port"}, {"--port", "70000"}, {"--port", "x"}, {"--home-status", "99"}, {"--what", "1"}};
  for (const auto& args : cases) {
    EXPECT_THROW(ParseSiteOptions(args), SiteOptionsError) << args[0];
  }
}

TEST(SiteOptions, ConfigFileLinesOverrideTheLiveSettings) {
  test::TempFolder folder;
  SiteOptions options = ParseSiteOptions({"--rtn", "201", "--ipget", "1.1.1.1"});
  options.config = (folder.Path() / "cfg").string();
  EXPECT_EQ(CurrentLiveSettings(options).rtn, "201");  // no file yet

  // The value keeps its spaces and loses just the carriage return. A line without an equals sign
  // and an unknown key are passed over.
  test::WriteTextFile(options.config, "rtn= mb_0 \r\nhome_status=503\nnonsense\nunknown=1\n");
  LiveSettings live = CurrentLiveSettings(options);
  EXPECT_EQ(live.rtn, " mb_0 ");
  EXPECT_EQ(live.home_status, 503);
  EXPECT_EQ(live.ipget, "1.1.1.1");

  test::WriteTextFile(options.config, "ipget=9.9.9.9\nhome_status=abc\n");
  live = CurrentLiveSettings(options);
  // The new file has no rtn line, so the value of the command line is back: each call starts from
  // the options, not from the last file read.
  EXPECT_EQ(live.rtn, "201");
  EXPECT_EQ(live.ipget, "9.9.9.9");
  // A value that is no number leaves the setting at what the options hold, here the default 200.
  EXPECT_EQ(live.home_status, 200);
}

}  // namespace
}  // namespace qmx::site
