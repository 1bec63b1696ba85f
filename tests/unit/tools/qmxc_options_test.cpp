/*
 * Checks how qmxc turns its argument words into options and fields. ParseQmxcArguments is called
 * directly, with a string stream in place of standard input, so what it read can be seen.
 */
#include "tools/qmxc_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <vector>

#include "common/codepage.h"

namespace qmx {
namespace {

TEST(ToolsQmxcOptions, FieldLinesFollowTheCommandLineOnes) {
  const std::vector<std::string_view> arguments = {
      "--fields-stdin", "--port", "6800", "DBCreate", "LocalCreate", "이름=관리자", "Empty="};
  std::istringstream field_lines("Password=s3cret\r\n\nA=b=c\n");
  const QmxcOptions options = ParseQmxcArguments(arguments, field_lines);
  EXPECT_EQ(options.port, 6800);
  EXPECT_EQ(options.cmd, "DBCreate");
  EXPECT_EQ(options.proc, "LocalCreate");
  // "Empty=" yields no field, the blank line is skipped, the CR is dropped, and just the first "="
  // splits "A=b=c".
  EXPECT_EQ(options.fields.Lines(),
            (std::vector<std::string>{Ko("이름=관리자"), "Password=s3cret", "A=b=c"}));
}

TEST(ToolsQmxcOptions, HelpStopsTheParsingAndStandardInputIsLeftAlone) {
  const std::vector<std::string_view> arguments = {"--fields-stdin", "--help", "--bogus"};
  std::istringstream field_lines("novalue\n");
  EXPECT_TRUE(ParseQmxcArguments(arguments, field_lines).help);
  // Position 0 shows that nothing was read, though --fields-stdin came before --help.
  EXPECT_EQ(field_lines.tellg(), 0);

  const std::vector<std::string_view> no_lines = {"DBUse", "getList"};
  std::istringstream unread("x=1\n");
  EXPECT_TRUE(ParseQmxcArguments(no_lines, unread).fields.Empty());
  EXPECT_THROW(
      ParseQmxcArguments(std::vector<std::string_view>{"DBUse", "getList", "--out"}, unread),
      UsageError);
}

}  // namespace
}  // namespace qmx
