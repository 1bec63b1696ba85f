/*
 * Runs the office lists through ParseOfficeList, first the built-in ones and then faulty texts
 * written here. A good list comes back as rows of cells with their line numbers; a bad one throws
 * an IsamToolError of kind kBadInput that begins with the source name and the line.
 */
#include "tools/isam/office_lists.h"

#include <gtest/gtest.h>

#include <set>

#include "common/codepage.h"
#include "tools/isam/isam_tool_error.h"

namespace qmx {
namespace {

// The built-in lists cover every region: an office anywhere finds the
// courts and the prosecutors' offices of its cases.
TEST(QmxIsamOfficeLists, BuiltInListsAreWellFormedAndCoverEveryRegion) {
  for (const OfficeList& list : OfficeLists()) {
    const std::vector<TabRow> rows =
        ParseOfficeList(list, list.builtin, std::string(list.builtin_source));
    std::set<std::string> regions;
    std::set<std::pair<std::string, std::string>> entries;
    for (const TabRow& row : rows) {
      regions.insert(row.cells[0]);
      // A location and the fourth cell together identify an entry; insert reports false when the
      // pair is already there.
      EXPECT_TRUE(entries.insert({row.cells[0], row.cells[3]}).second)
          << list.builtin_source << ":" << row.line << " stands twice";
    }
    // Comparing counts is enough as long as the parser refuses unknown locations, which the next
    // test checks on the first list.
    EXPECT_EQ(regions.size(), LocationCodes().size()) << list.command;
  }
}

TEST(QmxIsamOfficeLists, RefusesUnknownLocationsKindsAndEmptyNames) {
  const OfficeList& courts = OfficeLists()[0];
  const std::string header = "ctrl_loc\tcontrol_suit\tb_text\tb_value\n";
  const std::pair<std::string, std::string> cases[] = {
      {header + "서울시\t서울중앙지법\t지방법원\t서울중앙지방법원\n",
       "c:2: the location code is none of 서울, 부산"},
      {header + "서울\t서울중앙지법\t지방법원\t서울중앙지방법원\n서울\t서울중앙지검\t지방검찰청\t"
                "서울중앙지방검찰청\n",
       "c:3: the kind is none of 대법원, 고등법원"},
      {header + "서울\t\t지방법원\t서울중앙지방법원\n", "c:2: the short name"},
      {header + "서울\t서울중앙지법\t지방법원\t\n", "c:2: the short name"},
      {"ctrl_loc\tcontrol_suit\tb_value\n", "c:1: the first line must name the columns"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ParseOfficeList(courts, text, "c");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const IsamToolError& error) {
      EXPECT_EQ(error.kind, IsamFailure::kBadInput);
      EXPECT_EQ(std::string(error.what()).substr(0, message.size()), message) << error.what();
    }
  }
}

}  // namespace
}  // namespace qmx
