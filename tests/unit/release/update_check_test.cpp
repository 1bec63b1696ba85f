/*
 * Exercises the comparison of a local update list with the one a site serves, and the loading of
 * the local list from disk. The fixture writes the remote list into the site's release folder,
 * signs the folder, then lets CompareUpdateLists fetch through an UpdateSource that holds the
 * site's public key. Saving has to come before signing, since the signature covers the bytes
 * present at that moment; one test reverses the order to provoke a refusal.
 */
#include "release/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "signed_site.h"
#include "test_support.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;

constexpr MakerSiteLimits kQuick{
    .connect_timeout = 500ms, .call_timeout = 2000ms, .max_answer_bytes = 1 << 20};

struct Entry {
  std::string name;
  std::string version;
};

// Every item with the same uType, uDir, size and kind, so that a copy that
// loses one of them shows.
TUpFile List(const std::vector<Entry>& entries) {
  TUpFile list;
  for (const Entry& entry : entries) {
    TUpFileItem& item = list.Items.Add();
    item.uType = "F";
    item.uDir = "Bin";
    item.uFileName = entry.name;
    item.uFileVer = entry.version;
    item.uFileSize = 4096;
    item.uFileKind = "exe";
  }
  return list;
}

// The change list's items: the remote ones without their kind.
TUpFileItems Changes(const std::vector<Entry>& entries) {
  TUpFileItems changes = List(entries).Items;
  for (int i = 0; i < changes.Count(); ++i) changes[i].uFileKind.clear();
  return changes;
}

struct CompareCase {
  const char* what;
  std::vector<Entry> local;
  std::vector<Entry> remote;
  UpdateOutcome outcome;
  std::vector<Entry> changed;
};

class CompareTest : public ::testing::Test {
 protected:
  // The remote list as the site serves it.
  void OfferList(const TUpFile& remote) const {
    TUpFile file = remote;
    // SaveToFile writes to the list's own FileName, so the path is set on a copy and the caller's
    // list stays unchanged.
    file.FileName = (site_.ExecuteFolder() / "QMX.SV").string();
    file.SaveToFile();
    site_.Sign();
  }

  UpdateOutcome Compare(const TUpFile& local, TUpFile& changes,
                        FetchFailure* failure = nullptr) const {
    // Site and source are made anew per call, so nothing they hold from one case can reach the
    // next, whose folder has been signed again.
    const MakerSite site(site_.Address(), kQuick);
    UpdateSource source(site, site_.PublicKey());
    return CompareUpdateLists(local, source, changes, failure);
  }

  test::SignedSite site_;
};

TEST_F(CompareTest, ChangeListHoldsNewAndDifferentRemoteFiles) {
  // A version counts as changed when its text differs, not when it is newer: remote 1.0 replaces
  // local 1.1, and 1.0 differs from 1.00 although the numbers are equal. Names match by exact
  // case, so SvQMX is a new file beside a local SVQMX.
  const std::vector<CompareCase> cases = {
      {"equal lists",
       {{"SvQMX", "2.0"}, {"DsQMX", "2.1"}},
       {{"SvQMX", "2.0"}, {"DsQMX", "2.1"}},
       UpdateOutcome::kNoUpdate,
       {}},
      {"a new remote file",
       {{"SvQMX", "2.0"}},
       {{"SvQMX", "2.0"}, {"UpSvQMX.exe", "1.0"}},
       UpdateOutcome::kUpdateNeeded,
       {{"UpSvQMX.exe", "1.0"}}},
      {"a local file the remote lacks",
       {{"SvQMX", "2.0"}, {"old.dll", "1.0"}},
       {{"SvQMX", "2.0"}},
       UpdateOutcome::kNoUpdate,
       {}},
      {"1.10 against 1.9",
       {{"SvQMX", "1.9"}},
       {{"SvQMX", "1.10"}},
       UpdateOutcome::kUpdateNeeded,
       {{"SvQMX", "1.10"}}},
      {"an older remote 1.0 against 1.1",
       {{"SvQMX", "1.1"}},
       {{"SvQMX", "1.0"}},
       UpdateOutcome::kUpdateNeeded,
       {{"SvQMX", "1.0"}}},
      {"1.0 against 1.00",
       {{"SvQMX", "1.00"}},
       {{"SvQMX", "1.0"}},
       UpdateOutcome::kUpdateNeeded,
       {{"SvQMX", "1.0"}}},
      {"names differing in case",
       {{"SVQMX", "2.0"}},
       {{"SvQMX", "2.0"}},
       UpdateOutcome::kUpdateNeeded,
       {{"SvQMX", "2.0"}}},
      {"remote order kept",
       {{"b", "1"}},
       {{"c", "1"}, {"b", "2"}, {"a", "1"}},
       UpdateOutcome::kUpdateNeeded,
       {{"c", "1"}, {"b", "2"}, {"a", "1"}}},
  };
  for (const CompareCase& test_case : cases) {
    OfferList(List(test_case.remote));
    // The leftover entry shows that the comparison replaces the list it is given: for equal lists
    // the result must be empty, not this one item.
    TUpFile changes = List({{"left over", "0"}});
    EXPECT_EQ(Compare(List(test_case.local), changes), test_case.outcome) << test_case.what;
    EXPECT_EQ(changes.Items, Changes(test_case.changed)) << test_case.what;
  }
}

TEST_F(CompareTest, UnreadableRemoteListCountsAsEmpty) {
  // The page is signed as it stands, so the fetch succeeds and only the parsing finds no items.
  // That gives kNoUpdate, while a list that cannot be fetched gives kListUnreadable.
  test::WriteTextFile(site_.ExecuteFolder() / "QMX.SV", "<html>not a list</html>");
  site_.Sign();
  TUpFile changes;
  EXPECT_EQ(Compare(List({{"SvQMX", "1.0"}}), changes), UpdateOutcome::kNoUpdate);
  EXPECT_EQ(changes.Items.Count(), 0);
}

TEST_F(CompareTest, MissingRemoteListIsUnreadable) {
  TUpFile changes;
  EXPECT_EQ(Compare(List({{"SvQMX", "1.0"}}), changes), UpdateOutcome::kListUnreadable);
}

// A list changed after signing would otherwise hand the updater files of
// the site's choosing.
TEST_F(CompareTest, ListChangedAfterSigningIsRefused) {
  OfferList(List({{"SvQMX", "2.0"}}));
  TUpFile tampered = List({{"SvQMX", "9.9"}, {"evil", "1"}});
  tampered.FileName = (site_.ExecuteFolder() / "QMX.SV").string();
  // Saved after OfferList has signed and not signed again, so the signature still describes the
  // 2.0 list and the fetch ends in kMismatch.
  tampered.SaveToFile();
  TUpFile changes;
  FetchFailure failure = FetchFailure::kNone;
  EXPECT_EQ(Compare(List({{"SvQMX", "1.0"}}), changes, &failure), UpdateOutcome::kListUnreadable);
  EXPECT_EQ(failure, FetchFailure::kMismatch);
  EXPECT_EQ(changes.Items.Count(), 0);
}

TEST(LoadLocalUpdateList, ReadsTheSavedListAndNothingWhenAbsent) {
  test::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "QMX.SV";
  // An absent file yields an empty list instead of an exception.
  EXPECT_EQ(LoadLocalUpdateList(file).Items.Count(), 0);

  TUpFile saved = List({{"SvQMX", "2.0"}, {"DsQMX", "2.1"}});
  saved.FileName = file.string();
  saved.SaveToFile();
  const TUpFile loaded = LoadLocalUpdateList(file);
  EXPECT_EQ(loaded.Items, saved.Items);
  EXPECT_EQ(loaded.FileName, file.string());
}

}  // namespace
}  // namespace qmx
