/*
 * Tests how a server's addresses are announced to a site over HTTP and remembered in the settings.
 * The fixture pairs a private settings file with a locally running site whose answer can be set
 * and whose received posts can be read back. Publishing compares the current addresses with the
 * stored ones, posts when they differ, then either stores what was sent or shows a notice and
 * stores nothing. The tests therefore look at three places after a call: the site's record,
 * freshly read settings and the notices shown.
 */
#include "msgserver/control/address_publication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/notice.h"
#include "common/settings_store.h"
#include "msgserver/server_texts.h"
#include "running_site.h"
#include "test_support.h"

namespace qmx::sv {
namespace {

using namespace std::chrono_literals;

// Short limits keep a test against an address that does not answer from stalling the run.
constexpr MakerSiteLimits kQuick{
    .connect_timeout = 500ms, .call_timeout = 2000ms, .max_answer_bytes = 4096};

TEST(PublicationResult, ReadsRtnWithoutTheSitePrefixes) {
  // The prefixes can be stacked, so "gu_mb_204" gives 204, and the key is found in any case and on
  // a later line. Text that is not one whole number gives -1; 99999999999 does so because it does
  // not fit a 32-bit int.
  const std::vector<std::pair<std::string, int>> cases = {
      {"rtn=0\r\n", 0},
      {"rtn=gu_0", 0},
      {"rtn= mb_0 ", 0},
      {"rtn=gu_mb_204", 204},
      {"other=1\r\nRTN=203\r\n", 203},
      {"rtn=-7", -7},
      {"rtn=abc", -1},
      {"rtn=", -1},
      {"", -1},
      {"rtn=1 2", -1},
      {"rtn=99999999999", -1},
  };
  for (const auto& [body, rtn] : cases) EXPECT_EQ(PublicationResult(body), rtn) << body;
}

// A private settings file with a customer number, a running site and a
// recorder for notices.
class PublishTest : public ::testing::Test {
 protected:
  // The number set here is the one the posts below carry as pk.
  PublishTest() {
    settings_file_.Write("[Server]\nCustomerKey=7777\n");
    settings_.SetCustomerNumber("C1001");
  }

  bool Publish(const ServerAddresses& current) {
    return PublishServerAddresses(MakerSite(site_.Address(), kQuick), settings_, current);
  }

  // What a program reading the settings afresh would find.
  static std::vector<std::string> Stored() {
    // A new object is used because settings_ could answer from its own memory even if nothing had
    // reached the file. The order is host name, inside, outside.
    TrecClass fresh;
    return {fresh.PublishedPc(), fresh.PublishedLan(), fresh.PublishedWan()};
  }

  // Members are built in this order and destroyed in reverse, so the private file is in place
  // before settings_ exists and outlives it. In the same way notices_ must come before
  // scoped_notice_, which is built from it.
  test::ScopedSettingsFile settings_file_;
  TrecClass settings_;
  test::RunningSite site_;
  std::shared_ptr<RecordingNotice> notices_ = std::make_shared<RecordingNotice>();
  ScopedNotice scoped_notice_{notices_};
  // The Korean name makes the encoding visible: its three syllables are posted as six escaped code
  // page bytes, not as UTF-8.
  const ServerAddresses office_{Ko("사무실-PC"), "192.168.0.10", "203.0.113.7"};
};

TEST_F(PublishTest, UnchangedAddressesPostNothing) {
  settings_.SetPublishedLan(office_.inside);
  settings_.SetPublishedWan(office_.outside);
  // The host name is not compared.
  EXPECT_TRUE(Publish({"other-name", office_.inside, office_.outside}));
  EXPECT_EQ(site_.Record(), "");
  EXPECT_TRUE(notices_->Shown().empty());
}

TEST_F(PublishTest, CurrentAddressesOfThisMachineUnchangedPostNothing) {
  // This answer is what the site returns as the outside address, so the value does not depend on
  // the network of the test machine.
  site_.Configure("ipget=203.0.113.9\n");
  const MakerSite maker(site_.Address(), kQuick);
  const ServerAddresses current = CurrentAddresses(maker);
  EXPECT_EQ(current.host_name, asio::ip::host_name());
  EXPECT_EQ(current.outside, "203.0.113.9");
  if (current.inside.empty()) GTEST_SKIP() << "the host name has no IPv4 address here";
  settings_.SetPublishedLan(current.inside);
  settings_.SetPublishedWan(current.outside);
  // This overload finds the addresses itself, so the test shows that its lookup agrees with
  // CurrentAddresses.
  EXPECT_TRUE(PublishServerAddresses(maker, settings_));
  EXPECT_EQ(site_.Record(), "");
}

TEST_F(PublishTest, EmptyStoredValuesArePublishedAgain) {
  // Equal, but an empty stored outside address never counts as published.
  settings_.SetPublishedLan(office_.inside);
  // The outside address was not stored and the current one is empty too. The two are equal, yet a
  // post must follow, with real_ip left empty.
  EXPECT_TRUE(Publish({office_.host_name, office_.inside, ""}));
  EXPECT_EQ(site_.Record(),
            "pk=C1001&pc_name=%BB%E7%B9%AB%BD%C7-PC&real_ip=&self_ip=192.168.0.10\n");
}

TEST_F(PublishTest, AcceptedPublicationStoresWhatWasSent) {
  // Only the inside address differs from the stored one; a single change is enough to post the
  // full set.
  settings_.SetPublishedLan("10.0.0.1");
  settings_.SetPublishedWan(office_.outside);
  EXPECT_TRUE(Publish(office_));
  EXPECT_EQ(site_.Record(),
            "pk=C1001&pc_name=%BB%E7%B9%AB%BD%C7-PC&real_ip=203.0.113.7&self_ip=192.168.0.10\n");
  EXPECT_EQ(Stored(),
            (std::vector<std::string>{office_.host_name, office_.inside, office_.outside}));
  EXPECT_TRUE(notices_->Shown().empty());
}

TEST_F(PublishTest, RefusalShowsItsTextAndStoresNothing) {
  const std::vector<std::pair<std::string, std::string_view>> cases = {
      {"201", kTextRtn201},    {"202", kTextRtn202},   {"203", kTextRtn203},
      {"mb_204", kTextRtn204}, {"205", kTextRtnOther}, {"abc", kTextRtnOther},
  };
  for (const auto& [rtn, text] : cases) {
    // A refusal stores nothing, so each round still sees changed addresses and posts again. If one
    // did store them, the next Publish would find nothing to do and return true.
    site_.Configure("rtn=" + rtn + "\n");
    EXPECT_FALSE(Publish(office_)) << rtn;
  }
  // The notices pile up over the rounds, so one comparison checks both their texts and their
  // order. Code 205 and the unreadable "abc" share the general text.
  std::vector<std::pair<std::string, std::string>> expected;
  for (const auto& [rtn, text] : cases) expected.emplace_back(Ko(kTitleTarvo), Ko(text));
  EXPECT_EQ(notices_->Shown(), expected);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(PublishTest, RefusedThenAcceptedOnTheNextTry) {
  site_.Configure("rtn=203\n");
  EXPECT_FALSE(Publish(office_));
  site_.Configure("rtn=gu_0\n");
  EXPECT_TRUE(Publish(office_));
  EXPECT_EQ(Stored(),
            (std::vector<std::string>{office_.host_name, office_.inside, office_.outside}));
  // Now unchanged: a third start posts nothing more.
  EXPECT_TRUE(Publish(office_));
  const std::string record = site_.Record();
  // The record has one line per post: the refused one and the accepted one.
  EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2);
}

TEST_F(PublishTest, FailedPostCountsAsRefusal) {
  // With no site at the address there is no code to read; the user sees the same general text as
  // for an unknown code.
  EXPECT_FALSE(
      PublishServerAddresses(MakerSite(test::UnusedLocalAddress(), kQuick), settings_, office_));
  EXPECT_EQ(
      notices_->Shown(),
      (std::vector<std::pair<std::string, std::string>>{{Ko(kTitleTarvo), Ko(kTextRtnOther)}}));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"", "", ""}));
}

}  // namespace
}  // namespace qmx::sv
