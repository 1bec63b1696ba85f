/*
 * Checks how a "%" list is split into recipient ids, how an id is matched against the result, and
 * how a client's text is cut at 100 bytes.
 */
#include "msgserver/port/client_list.h"

#include <gtest/gtest.h>

namespace qmx::sv {
namespace {

TEST(RecipientList, SplitsOnPercentAlone) {
  struct Case {
    std::string list;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"", {}},
      {"kim", {"kim"}},
      {"kim%lee", {"kim", "lee"}},
      {"kim %lee", {"kim ", "lee"}},
      {"kim%%lee", {"kim", "", "lee"}},
      {"kim%", {"kim", ""}},
      {"%", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(SplitRecipients(c.list), c.ids);
  }
}

// The gap in "Kim%%lee" is a recipient of its own, so the empty id matches it; "kim" has no gap
// and does not match.
TEST(RecipientList, IdsCompareWholeAndWithoutLetterCase) {
  const std::vector<std::string> recipients = SplitRecipients("Kim%%lee");
  EXPECT_TRUE(IsRecipient(recipients, "kim"));
  EXPECT_TRUE(IsRecipient(recipients, "LEE"));
  EXPECT_TRUE(IsRecipient(recipients, ""));
  EXPECT_FALSE(IsRecipient(recipients, "ki"));
  EXPECT_FALSE(IsRecipient(SplitRecipients("kim"), ""));
}

TEST(ClientText, IsCutToItsFirstHundredBytes) {
  EXPECT_EQ(CutClientText(std::string(120, 'a')), std::string(100, 'a'));
  EXPECT_EQ(CutClientText("kim"), "kim");
}

}  // namespace
}  // namespace qmx::sv
