/*
 * Checks what UpdateSource::Download puts on disk when a signed file arrives and what it leaves
 * there when one is refused, and how items turn into site paths and program names. The constructor
 * lays out and signs a small release, and puts an old target in a separate local folder. Download
 * then builds a new UpdateSource with the key a test passes in, so a manifest changed between
 * calls is read afresh.
 */
#include "release/update_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "signed_site.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr MakerSiteLimits kQuick{
    .connect_timeout = 500ms, .call_timeout = 2000ms, .max_answer_bytes = 1 << 20};

class UpdateSourceTest : public ::testing::Test {
 protected:
  UpdateSourceTest() {
    fs::create_directories(site_.ExecuteFolder() / "Bin");
    test::WriteTextFile(site_.ExecuteFolder() / "QMX.SV", "list");
    test::WriteTextFile(site_.ExecuteFolder() / "Bin" / "DsQMX", "new program");
    // The execute bit is added before Sign, because the download is expected to reproduce the mode
    // the file had when it was signed.
    fs::permissions(site_.ExecuteFolder() / "Bin" / "DsQMX", fs::perms::owner_exec,
                    fs::perm_options::add);
    test::WriteTextFile(site_.ExecuteFolder() / "Data.dat", "new data");
    site_.Sign();
    test::WriteTextFile(Target(), "old");
  }

  fs::path Target() const { return local_.Path() / "target"; }

  FetchFailure Download(std::string_view path, std::string key,
                        const UpdateSource::Progress& progress = {}) const {
    UpdateSource source(site_http_, std::move(key));
    return source.Download(path, Target(), progress);
  }

  test::SignedSite site_;
  // Has to stay below site_: members are initialized in order of declaration, and this one reads
  // site_.Address().
  MakerSite site_http_{site_.Address(), kQuick};
  test::TempFolder local_;
};

TEST_F(UpdateSourceTest, SignedFilesArriveWithTheirMode) {
  std::vector<uint64_t> seen;
  ASSERT_EQ(
      Download("Bin/DsQMX", site_.PublicKey(), [&](uint64_t bytes) { seen.push_back(bytes); }),
      FetchFailure::kNone);
  EXPECT_EQ(test::ReadTextFile(Target()), "new program");
  // The mode is compared exactly: owner bits alone, with nothing for group or others, whatever the
  // site's own file grants them.
  EXPECT_EQ(fs::status(Target()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
  ASSERT_FALSE(seen.empty());
  // Progress reports a running total, so the last call carries the full size, here 11 bytes, and
  // not the size of the last piece.
  EXPECT_EQ(seen.back(), std::string("new program").size());

  // This overwrites the executable target of the first download, so the missing execute bit shows
  // that the mode comes from the new file and not from the one replaced.
  ASSERT_EQ(Download("Data.dat", site_.PublicKey()), FetchFailure::kNone);
  EXPECT_EQ(fs::status(Target()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Whatever goes wrong, the target keeps its old bytes and nothing is left
// beside it.
TEST_F(UpdateSourceTest, RefusedDownloadsLeaveTheTargetAlone) {
  const std::string other_key = test::SignedSite().PublicKey();
  struct Case {
    const char* what;
    std::function<void()> change_site;
    std::string path;
    std::string key;
    FetchFailure failure;
  };
  const fs::path release = site_.ExecuteFolder();
  // The order matters, because a change to the site is not undone and carries over into the later
  // cases. The two key cases need the release untouched, and the manifest cases come last since a
  // broken manifest would refuse the others for the wrong reason. The longer file starts with the
  // 8 signed bytes of "new data", so checking just that length would let it pass.
  const std::vector<Case> cases = {
      {"no key set", [] {}, "Data.dat", "", FetchFailure::kNoKey},
      {"another maker's key", [] {}, "Data.dat", other_key, FetchFailure::kBadSignature},
      {"a file changed after signing",
       [&] { test::WriteTextFile(release / "Data.dat", "evil data"); }, "Data.dat",
       site_.PublicKey(), FetchFailure::kMismatch},
      {"a longer file than signed",
       [&] { test::WriteTextFile(release / "Data.dat", "new data and more"); }, "Data.dat",
       site_.PublicKey(), FetchFailure::kMismatch},
      {"a file the manifest lacks", [&] { test::WriteTextFile(release / "extra", "x"); }, "extra",
       site_.PublicKey(), FetchFailure::kNotInManifest},
      {"a signed file the site lost", [&] { fs::remove(release / "Data.dat"); }, "Data.dat",
       site_.PublicKey(), FetchFailure::kNotFetched},
      {"a changed manifest",
       [&] {
         // Repeats everything after the first line, so that lines a, b, c become a, b, c, b, c.
         // The text still looks like a manifest, but its signature no longer fits.
         const std::string text = test::ReadTextFile(release / kManifestFileName);
         test::WriteTextFile(release / kManifestFileName, text + text.substr(text.find('\n') + 1));
       },
       "Data.dat", site_.PublicKey(), FetchFailure::kBadSignature},
      {"no manifest", [&] { fs::remove(release / kManifestFileName); }, "Data.dat",
       site_.PublicKey(), FetchFailure::kNotFetched},
  };
  for (const Case& test_case : cases) {
    test_case.change_site();
    EXPECT_EQ(Download(test_case.path, test_case.key), test_case.failure) << test_case.what;
    EXPECT_EQ(test::ReadTextFile(Target()), "old") << test_case.what;
    // One entry is the target itself; a partial download left beside it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(local_.Path()), fs::directory_iterator()), 1)
        << test_case.what;
  }
}

TEST(UpdateSourceNames, SitePathsAndProgramNames) {
  TUpFileItem item;
  item.uFileName = Ko("자료.dat");
  // With an empty uDir the path is the bare name, without a leading slash.
  EXPECT_EQ(SitePathOf(item), "자료.dat");
  item.uDir = "Bin";
  EXPECT_EQ(SitePathOf(item), "Bin/자료.dat");

  // Case is ignored and a single .exe may follow, but the rest has to match as a whole: a further
  // .bak fails, and so does SvQMX, though UpSvQMX ends with it.
  EXPECT_TRUE(NamesProgram("UPSVQMX.EXE", "UpSvQMX"));
  EXPECT_TRUE(NamesProgram("UpSvQMX", "UpSvQMX"));
  EXPECT_TRUE(NamesProgram("upsvqmx.exe", "UpSvQMX"));
  EXPECT_FALSE(NamesProgram("UpSvQMX.exe.bak", "UpSvQMX"));
  EXPECT_FALSE(NamesProgram("SvQMX", "UpSvQMX"));
}

}  // namespace
}  // namespace qmx
