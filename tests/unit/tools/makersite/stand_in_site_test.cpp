#include "tools/makersite/stand_in_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "release/maker_site.h"
#include "running_site.h"
#include "test_support.h"

namespace qmx::site {
namespace {

using namespace std::chrono_literals;

// Short limits keep a test from hanging when a site does not answer.
constexpr MakerSiteLimits kQuick{
    .connect_timeout = 500ms, .call_timeout = 2000ms, .max_answer_bytes = 4096};

TEST(StandInSite, WritesItsPortOnceListening) {
  test::RunningSite site;
  EXPECT_EQ(test::ReadTextFile(site.PortFile()), std::to_string(site.Port()) + "\n");
  EXPECT_EQ(std::filesystem::status(site.PortFile()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(StandInSite, OutsideAddressIsTheCallersUnlessConfigured) {
  test::RunningSite site;
  const MakerSite maker(site.Address(), kQuick);
  EXPECT_EQ(maker.Get(kPathOutsideAddress), "127.0.0.1");
  // Written while the site is running: the next request must already use it, without a restart.
  site.Configure("ipget=203.0.113.7\n");
  EXPECT_EQ(maker.Get(kPathOutsideAddress), "203.0.113.7");
}

TEST(StandInSite, RecordsEachPublicationPrivately) {
  test::RunningSite site;
  site.Configure("rtn=204\n");
  const MakerSite maker(site.Address(), kQuick);
  EXPECT_EQ(maker.PostForm(kPathPublishAddress, {{"self_ip", "10.0.0.5"}, {"pk", "C1"}}),
            "rtn=204\r\n");
  EXPECT_EQ(maker.PostForm(kPathPublishAddress, {{"pk", "C2"}, {"pc_name", "a\nb"}}),
            "rtn=204\r\n");
  // Each record has the same four fields in the same order, whatever was sent, with absent ones
  // left empty. The line break in a value is written as %0A, so one publication stays on one line.
  EXPECT_EQ(site.Record(),
            "pk=C1&pc_name=&real_ip=&self_ip=10.0.0.5\n"
            "pk=C2&pc_name=a%0Ab&real_ip=&self_ip=\n");
  EXPECT_EQ(std::filesystem::status(site.RecordFile()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(StandInSite, ServesUpdateFilesButNothingOutsideTheirFolder) {
  test::RunningSite site;
  test::WriteTextFile(site.ExecuteFolder() / "QMX.SV", "list");
  test::WriteTextFile(site.Folder() / "secret", "not served");
  const MakerSite maker(site.Address(), kQuick);
  EXPECT_EQ(maker.Get("/Execute/QMX.SV"), "list");
  // Encoded, so that the client sends the dots as they stand.
  EXPECT_EQ(maker.Get("/Execute/%2E%2E/secret"), std::nullopt);
  EXPECT_EQ(maker.Get("/Execute/..%2Fsecret"), std::nullopt);
  // Once decoded, the rest of the path is the absolute path of the secret file: relative_path
  // drops the leading slash and %2F puts it back.
  EXPECT_EQ(maker.Get("/Execute/%2F" + site.Folder().relative_path().string() + "/secret"),
            std::nullopt);
}

TEST(StandInSite, StopEndsServing) {
  StandInSite stopped(SiteOptions{});
  // The default options ask for a free port, so the number is known just from what Start returns.
  const int port = stopped.Start();
  stopped.Stop();
  // Waits for the serving to end before the port is tried, so the check does not race with the
  // shutdown.
  stopped.Wait();
  EXPECT_FALSE(MakerSite("http://127.0.0.1:" + std::to_string(port), kQuick).Reachable());
}

}  // namespace
}  // namespace qmx::site
