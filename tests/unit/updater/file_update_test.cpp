/*
 * Drives the updater through installations whose jobs come from a hand-over file: Publish puts
 * files on the site, HandOver writes the job list and returns its name, and DriveInstallation runs
 * it. The tests then look at the files in place, the local list of recorded versions, the reports
 * and notices, and the calls to the servers. Servers are closed before a server program is
 * replaced and started afterwards; when none is replaced, the running ones are told that the work
 * is complete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "updater/updater_texts.h"
#include "updater_fixture.h"

namespace qmx::up::test {
namespace {

namespace fs = std::filesystem;

using FileUpdateTest = UpdaterTest;

// One installation with the outcome expected of it. offered and jobs differ where a download
// should fail or an entry should not be fetched.
struct InstallCase {
  const char* what;
  std::vector<Offered> offered;  // on the site
  std::vector<Offered> jobs;     // in the hand-over file
  bool servers_close;
  std::vector<std::string_view> reports;
  bool run_enabled;
  std::vector<std::string> calls;     // to the servers, running them included
  std::vector<Offered> installed;     // in place and recorded
  std::vector<std::string> recorded;  // the local list afterwards; copies run last to first
};

TEST_F(FileUpdateTest, InstallsTheHandedOverFiles) {
  const Offered data{"Set", "forms.dat", "form data"};
  const Offered message_server{"Bin", "SvQMX", "new message server"};
  const Offered updater{"Bin", "UpSvQMX", "not served"};
  const Offered a{"Bin", "a.dat", "aaaa"}, b{"Bin", "b.dat", "bbbb"}, c{"Bin", "c.dat", "cc"};
  // b.dat is handed over but is not on the site, so its download fails while a.dat and c.dat still
  // go in, recorded last to first as c.dat, a.dat. The updater's own entry is recorded without
  // being installed.
  const std::vector<InstallCase> cases = {
      {"empty job list", {}, {}, true, {kTextNothingToUpdate}, true, {"Complete>SvQMX"}, {}, {}},
      {"the updater's own entry only",
       {},
       {updater},
       true,
       {},
       true,
       {"Complete>SvQMX"},
       {},
       {"UpSvQMX"}},
      {"one data file", {data}, {data}, true, {}, true, {"Complete>SvQMX"}, {data}, {"forms.dat"}},
      {"the message server",
       {message_server},
       {message_server},
       true,
       {},
       true,
       {"Close>SvQMX", "start DsQMX"},
       {message_server},
       {"SvQMX"}},
      {"servers that do not close",
       {message_server},
       {message_server},
       false,
       {kTextServerRunning},
       false,
       {"Close>SvQMX", "Complete>SvQMX"},
       {},
       {}},
      {"one of three downloads failing",
       {a, c},
       {a, b, c},
       true,
       {kTextSomeFailed},
       false,
       {"Complete>SvQMX"},
       {a, c},
       {"c.dat", "a.dat"}},
  };
  for (const InstallCase& row : cases) {
    SCOPED_TRACE(row.what);
    FakeServers servers;
    servers.closes_on_request = row.servers_close;
    servers_ = servers;
    view_ = RecordingView();
    // The rows share one installation; without this, the list saved by an earlier row would show
    // up in the next.
    fs::remove(folders_.LocalList());
    Publish(row.offered);
    const std::string name = HandOver(row.jobs);

    DriveInstallation(name);

    EXPECT_FALSE(fs::exists(folders_.WorkFolder() / name)) << "the hand-over file is deleted";
    std::vector<std::string> reports(row.reports.begin(), row.reports.end());
    EXPECT_EQ(view_.reports, reports);
    EXPECT_EQ(settled_.run_enabled, row.run_enabled);
    EXPECT_TRUE(settled_.check_enabled);
    EXPECT_EQ(Cp949ToUtf8(settled_.run_caption), kCaptionRunServers);
    EXPECT_EQ(servers_.calls, row.calls);
    // Having a job is enough: when the servers do not close, the list is saved although nothing is
    // recorded in it.
    EXPECT_EQ(fs::exists(folders_.LocalList()), !row.jobs.empty()) << "saved after a job";
    for (const Offered& file : row.installed) {
      EXPECT_EQ(Installed(file.dir, file.name), file.content) << file.name;
      EXPECT_FALSE(fs::exists(folders_.WorkFolder() / file.name)) << "work copy of " << file.name;
    }
    const TUpFile local = LocalList();
    std::vector<std::string> recorded;
    for (const TUpFileItem& item : local.Items) {
      recorded.push_back(item.uFileName);
      // The rows give no version; 2.0 is what such an Offered is recorded with.
      EXPECT_EQ(item.uFileVer, "2.0") << item.uFileName;
    }
    EXPECT_EQ(recorded, row.recorded);
  }
}

TEST_F(FileUpdateTest, WaitsForBothServerWindowsBeforeCopying) {
  const Offered database_server{"Bin", "DsQMX.exe", "new database server"};
  Publish({database_server});
  // Three looks give three labels, with one, two and three dots.
  servers_.looks_until_closed = 3;
  DriveInstallation(HandOver({database_server}));

  const std::string preparing(kLabelPreparingCopy);
  const std::vector<std::string> waiting = {preparing + ".", preparing + "..", preparing + "..."};
  // Searching for the run of labels allows for others before and after it.
  const auto first =
      std::search(view_.labels.begin(), view_.labels.end(), waiting.begin(), waiting.end());
  EXPECT_NE(first, view_.labels.end()) << "the label grows a dot at every look";
  EXPECT_EQ(Installed("Bin", "DsQMX.exe"), database_server.content);
  EXPECT_EQ(servers_.calls, (std::vector<std::string>{"Close>SvQMX", "start DsQMX"}));
}

TEST_F(FileUpdateTest, ProgressCoversEveryDownloadedByteButTheUpdatersOwn) {
  const Offered a{"Bin", "a.dat", std::string(3000, 'a')}, b{"Data", "b.dat", "bb"};
  Publish({a, b});
  DriveInstallation(HandOver({a, Offered{"Bin", "UpSvQMX.exe", "x", "9"}, b}));

  ASSERT_FALSE(view_.models.empty());
  // 3000 + 2 bytes; the single byte of the updater's own entry is left out. The current bar ends
  // on b.dat with its 2 bytes.
  EXPECT_EQ(view_.models.back().total, (ProgressBar{3002, 3002}));
  EXPECT_EQ(view_.models.back().current, (ProgressBar{2, 2}));
}

TEST_F(FileUpdateTest, RefusesTamperedFilesAndNamesLeadingOutside) {
  Install({{"Bin", "forms.dat", "old", "1.0"}});
  Publish({{"Bin", "forms.dat", "new"}});
  // Changed after signing: same size, other bytes.
  qmx::test::WriteTextFile(site_.ExecuteFolder() / "Bin" / "forms.dat", "bad");
  // The signed and the changed content are both three bytes long, so comparing sizes cannot tell
  // them apart. The second job climbs out of the installation folder.
  const std::string name = HandOver({{"Bin", "forms.dat", "new"}, {"", "../escape", "x"}});

  DriveInstallation(name);

  EXPECT_EQ(view_.reports, std::vector<std::string>{std::string(kTextSomeFailed)});
  EXPECT_TRUE(failed_);
  // A refused download leaves both the old file and its recorded version alone.
  EXPECT_EQ(Installed("Bin", "forms.dat"), "old");
  EXPECT_EQ(LocalList().Items[0].uFileVer, "1.0");
  EXPECT_FALSE(fs::exists(root_.Path().parent_path() / "escape"));
  EXPECT_EQ(Notices(), (std::vector<std::string>{
                           Cp949ToUtf8(FetchFailureText(FetchFailure::kMismatch, "Bin/forms.dat")),
                           std::string(kTextBadFileName) + "../escape"}));
}

TEST_F(FileUpdateTest, InstallsNothingWithoutThePublicKey) {
  key_.clear();
  Publish({{"Bin", "SvQMX", "new"}});
  DriveInstallation(HandOver({{"Bin", "SvQMX", "new"}}));

  EXPECT_EQ(Notices(),
            std::vector<std::string>{Cp949ToUtf8(FetchFailureText(FetchFailure::kNoKey, ""))});
  EXPECT_EQ(view_.reports, std::vector<std::string>{std::string(kTextSomeFailed)});
  EXPECT_FALSE(fs::exists(root_.Path() / "Bin" / "SvQMX"));
  // SvQMX was due to be replaced, but nothing could be fetched, so the servers are not even asked
  // to close.
  EXPECT_EQ(servers_.calls, std::vector<std::string>{"Complete>SvQMX"});
}

TEST_F(FileUpdateTest, RefusesAHandOverNameThatIsNotABareUptName) {
  // In turn: a parent folder, a subfolder, another extension, and .upt with nothing but a dot
  // before it.
  for (const std::string name : {"../x.upt", "sub/x.upt", "x.txt", "..upt"}) {
    SCOPED_TRACE(name);
    servers_ = FakeServers();
    view_ = RecordingView();
    DriveInstallation(name);
    ASSERT_EQ(view_.reports.size(), 1u);
    EXPECT_EQ(view_.reports[0], std::string(kTextBadHandOver) + name);
    EXPECT_TRUE(failed_);
    // The servers still run, as after any report.
    EXPECT_EQ(servers_.calls, std::vector<std::string>{"Complete>SvQMX"});
  }
}

}  // namespace
}  // namespace qmx::up::test
