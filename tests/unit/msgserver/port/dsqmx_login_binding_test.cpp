#include "msgserver/port/dsqmx_login_binding.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../platform/window_endpoint_test_support.h"
#include "platform/window_endpoint.h"

namespace qmx::sv {
namespace {

using platform::WindowEndpoint;

// Stands in for DsQMX: answers login queries from a table of ages, "none"
// for the rest, and keeps the queries it got.
class FakeDsQmx {
 public:
  explicit FakeDsQmx(std::map<std::string, std::string> ages)
      : ages_(std::move(ages)), endpoint_([this](uint32_t number, const std::string& text) {
          std::lock_guard lock(mutex_);
          queries_.push_back(std::to_string(number) + ":" + text);
          auto age = ages_.find(text);
          return age == ages_.end() ? std::string("none") : age->second;
        }) {}
  platform::WindowHandle Handle() const { return endpoint_.Handle(); }
  std::vector<std::string> Queries() {
    std::lock_guard lock(mutex_);
    return queries_;
  }

 private:
  std::map<std::string, std::string> ages_;
  std::mutex mutex_;
  std::vector<std::string> queries_;
  WindowEndpoint endpoint_;
};

TEST(DsQmxLoginBindingTest, AllowsOnlyALoginAnsweredWithinTheHours) {
  test::ScopedRunFolder run;
  FakeDsQmx dsqmx({{"kim\n10.0.0.7", "3600"},
                   {"lee\n10.0.0.7", "86400"},
                   {"park\n10.0.0.7", "86401"},
                   {"choi\n10.0.0.7", "-1"},
                   {"jung\n10.0.0.7", "12x"}});
  DsQmxLoginBinding binding(dsqmx.Handle(), 24);
  struct Case {
    const char* id;
    const char* address;
    bool allowed;
  };
  const Case cases[] = {
      {"kim", "10.0.0.7", true},   {"lee", "10.0.0.7", true},    // up to the limit
      {"park", "10.0.0.7", false}, {"kim", "10.0.0.8", false},   // too old; another address
      {"han", "10.0.0.7", false},  {"choi", "10.0.0.7", false},  // "none"; no age
      {"jung", "10.0.0.7", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(binding.Allows(c.id, c.address), c.allowed) << c.id << " " << c.address;
  }
  EXPECT_EQ(dsqmx.Queries().front(), std::to_string(platform::kFrameLoginQuery) + ":kim\n10.0.0.7");
  EXPECT_EQ(dsqmx.Queries().size(), std::size(cases));

  // An id that would change the query is refused without asking.
  EXPECT_FALSE(binding.Allows("kim\n10.0.0.7", "x"));
  EXPECT_EQ(dsqmx.Queries().size(), std::size(cases));
}

TEST(DsQmxLoginBindingTest, NoDsQmxRefusesUnlessHoursAreZero) {
  test::ScopedRunFolder run;
  const platform::WindowHandle gone = platform::OwnWindowHandle();  // no endpoint open
  EXPECT_FALSE(DsQmxLoginBinding(gone, 24).Allows("kim", "10.0.0.7"));
  EXPECT_TRUE(DsQmxLoginBinding(gone, 0).Allows("kim", "10.0.0.7"));
}

}  // namespace
}  // namespace qmx::sv
