/*
 * Checks the tab-separated text form in which lists are exported and loaded. TabFileText writes a
 * query result, and ReadTabFile takes it apart again into rows that carry their line numbers,
 * given the expected columns and a name for error messages. The file text is UTF-8 while the cells
 * are code page 949, so both directions convert.
 */
#include "tools/isam/tab_file.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "tools/isam/isam_tool_error.h"

namespace qmx {
namespace {

constexpr std::string_view kColumns[] = {"code", "jiga", "hs"};

TEST(QmxIsamTabFile, EveryTextSurvivesAnExportAndALoad) {
  SqlResult result;
  for (std::string_view name : kColumns) result.columns.emplace_back().name = name;
  result.rows = {
      {"A1", Ko("첫 줄\r\n둘째 줄"), "tab\there"},
      {"B\\2", std::nullopt, "lone\rcr and lf\n"},
      {"", "", ""},
  };
  const std::string text = TabFileText(result);
  EXPECT_EQ(text.substr(0, text.find('\n')), "code\tjiga\ths");

  const std::vector<TabRow> rows = ReadTabFile(text, "links", kColumns);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"A1", Ko("첫 줄\r\n둘째 줄"), "tab\there"}));
  EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"B\\2", "", "lone\rcr and lf\n"}));
  EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(rows[2].line, 4u);
}

TEST(QmxIsamTabFile, PassesOverAByteOrderMarkEmptyLinesAndCrLf) {
  const std::vector<TabRow> rows = ReadTabFile(
      "\xEF\xBB\xBF"
      "code\tjiga\ths\r\n\r\nA\t법원\tx\r\n",
      "links", kColumns);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].line, 3u);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"A", Ko("법원"), "x"}));
}

TEST(QmxIsamTabFile, NamesTheLineOfAMalformedFile) {
  // A backslash must start a known escape: neither \x nor one at the end of a line does. The last
  // text is valid UTF-8, but code page 949 has no such character.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "links:1: no header line"},
      {"code\tjiga\n", "links:1: the first line must name the columns"},
      {"code\tjiga\ths\nA\tB\n", "links:2: 2 cells where there are 3 columns"},
      {"code\tjiga\ths\n\nA\tB\tC\tD\n", "links:3: 4 cells"},
      {"code\tjiga\ths\nA\tB\\x\tC\n", "links:2: a backslash"},
      {"code\tjiga\ths\nA\tB\tC\\\n", "links:2: a backslash"},
      {"code\tjiga\ths\nA\t\xFF\tC\n", "links:2: a cell is not UTF-8"},
      {"code\tjiga\ths\nA\t😀\tC\n", "links:2: a cell is not UTF-8 or has no code page 949 form"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ReadTabFile(text, "links", kColumns);
      // Reached when no error was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const IsamToolError& error) {
      EXPECT_EQ(error.kind, IsamFailure::kBadInput);
      EXPECT_EQ(std::string(error.what()).substr(0, message.size()), message) << error.what();
    }
  }
}

}  // namespace
}  // namespace qmx
