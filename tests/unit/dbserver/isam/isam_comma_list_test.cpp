/*
 * Checks, in one table of cases, how CommaList joins texts with commas and when it puts quotes
 * around one of them.
 */
#include "dbserver/isam/isam_comma_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"

namespace qmx {
namespace {

// A lone empty text is quoted so that it differs from an empty list, while two empty texts give
// just a comma. A quote inside a text is doubled.
TEST(IsamCommaListTest, QuotesOnlyWhatWouldSplitOrBlur) {
  const struct {
    std::vector<std::string> texts;
    std::string list;
  } kCases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"a", "", "b"}, "a,,b"},
      {{"seoul", "busan"}, "seoul,busan"},
      {{"two words"}, "\"two words\""},
      {{"tab\there", "line\r\nend", std::string("nul\0", 4)},
       "\"tab\there\",\"line\r\nend\",\"" + std::string("nul\0", 4) + "\""},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"\""}, "\"\"\"\""},
      {{"!#%'"}, "!#%'"},
      {{Ko("서울중앙"), Ko("수원 지원")}, Ko("서울중앙") + ",\"" + Ko("수원 지원") + "\""},
  };
  for (const auto& c : kCases) EXPECT_EQ(CommaList(c.texts), c.list) << c.list;
}

}  // namespace
}  // namespace qmx
