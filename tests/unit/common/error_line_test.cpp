// The error line: where it happened and the exception's text, with every
// quoted part (where MySQL puts the values it complains about) left out.
#include "common/error_line.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qmx {
namespace {

TEST(ErrorLineTest, QuotedPartsAndLineBreaksDoNotReachTheLine) {
  struct Case {
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"Duplicate entry 'kim-secret' for key 'PRIMARY'",
       "DBUse _addUser: Duplicate entry '?' for key '?'\n"},
      // An apostrophe inside a word opens no quote.
      {"Table 'dataqmb.tbl_user' doesn't exist", "DBUse _addUser: Table '?' doesn't exist\n"},
      // A quote closes only where no word goes on.
      {"Incorrect value: 'O'Brien' for column `per_name`",
       "DBUse _addUser: Incorrect value: '?' for column `?`\n"},
      {"cannot convert \"\xB1\xE8\" here", "DBUse _addUser: cannot convert \"?\" here\n"},
      // Where an unclosed quote ends is unknown: the rest is left out.
      {"bad value 'hunter2 and more", "DBUse _addUser: bad value '?'\n"},
      {"first line\r\nsecond line", "DBUse _addUser: first line  second line\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorLine("DBUse", "_addUser", std::make_exception_ptr(std::runtime_error(c.text))),
              c.line);
  }
  EXPECT_EQ(ErrorLine("session", "keep", std::make_exception_ptr(42)),
            "session keep: an exception of an unknown type\n");
}

}  // namespace
}  // namespace qmx
