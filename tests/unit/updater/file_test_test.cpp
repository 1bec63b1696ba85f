/*
 * Runs the updater's check against a published site and looks at what it then installs. Each row
 * of the first test installs one version, may damage it on disk, and expects the site's content in
 * place afterwards, along with the matching reports and calls to the servers. The second test
 * checks without publishing anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "updater/updater_texts.h"
#include "updater_fixture.h"

namespace qmx::up::test {
namespace {

namespace fs = std::filesystem;

using FileTestTest = UpdaterTest;

struct CheckCase {
  const char* what;
  Offered installed;
  Offered offered;
  // After the installation: nothing, "" deletes the file, other text is
  // appended to it.
  std::optional<std::string> damage;
  std::vector<std::string_view> reports;
};

TEST_F(FileTestTest, InstallsTheFilesThatDifferFromTheSite) {
  const Offered current{"Bin", "DsQMX", "database server", "2.0"};
  const std::vector<CheckCase> cases = {
      {"nothing differs", current, current, std::nullopt, {kTextCheckComplete}},
      {"size damaged, same version", current, current, "XX", {}},
      {"another version", {"Bin", "DsQMX", "database server", "1.9"}, current, std::nullopt, {}},
      {"missing from its place", current, current, "", {}},
  };
  for (const CheckCase& row : cases) {
    SCOPED_TRACE(row.what);
    servers_ = FakeServers();
    view_ = RecordingView();
    // The updater's own entry is on the site but not installed, so the first row would not come
    // out as complete if it were compared.
    Publish({row.offered, {"", "UpSvQMX", "never compared", "3.0"}});
    Install({row.installed});
    const fs::path file = root_.Path() / "Bin" / "DsQMX";
    if (row.damage && row.damage->empty()) fs::remove(file);
    if (row.damage && !row.damage->empty()) {
      // Appending changes the size but not the version, so a comparison of versions alone would
      // miss the damage.
      qmx::test::WriteTextFile(file, row.installed.content + *row.damage);
    }

    Drive([](UpdaterControl& control) {
      control.Start("");
      control.PressCheck();
    });

    std::vector<std::string> reports(row.reports.begin(), row.reports.end());
    EXPECT_EQ(view_.reports, reports);
    EXPECT_FALSE(failed_);
    EXPECT_EQ(Installed("Bin", "DsQMX"), row.offered.content);
    // Only an undamaged file of the same version leaves the servers running; a replacement closes
    // them first and starts DsQMX afterwards.
    const bool unchanged = !row.damage && row.installed.version == row.offered.version;
    const std::vector<std::string> calls =
        unchanged ? std::vector<std::string>{"Complete>SvQMX"}
                  : std::vector<std::string>{"Close>SvQMX", "start DsQMX"};
    EXPECT_EQ(servers_.calls, calls);
  }
}

TEST_F(FileTestTest, SaysWhenTheSiteCannotBeReached) {
  Drive([](UpdaterControl& control) {
    control.Start("");
    control.PressCheck();
  });
  EXPECT_EQ(view_.reports, std::vector<std::string>{std::string(kTextSiteUnreachable)});
  EXPECT_TRUE(failed_);
  // The check can be tried again, but the run button stays disabled after the failure.
  EXPECT_TRUE(settled_.check_enabled);
  EXPECT_FALSE(settled_.run_enabled);
}

}  // namespace
}  // namespace qmx::up::test
