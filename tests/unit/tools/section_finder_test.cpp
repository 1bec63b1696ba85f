#include "tools/section_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_table_stream.h"

namespace qmx {
namespace {

std::string NumbersStream(int rows) {
  MemoryTable table;
  table.AddField("n", FieldType::kInteger);
  for (int i = 0; i < rows; ++i) table.SetInt(table.AppendRow(), 0, i);
  return WriteMemoryTableStream(table);
}

std::vector<std::string> NamesOf(const std::vector<TableSection>& sections) {
  std::vector<std::string> names;
  for (const TableSection& section : sections) names.push_back(section.name);
  return names;
}

// A stream cut between its records still reads, as fewer rows: a reply
// number that falls on such a cut looks like a section until the rest of the
// file cannot follow it.
TEST(ToolsSectionFinder, ANumberThatCutsATableBetweenRecordsIsPassedOver) {
  const std::string users = NumbersStream(3);
  const std::string one_row = NumbersStream(1);
  ASSERT_TRUE(users.starts_with(one_row));
  const std::string groups = NumbersStream(0);
  const std::string reply = "Count=" + std::to_string(one_row.size()) +
                            "\r\nUsers=" + std::to_string(users.size()) +
                            "\r\nVersion=1\r\nGroups=" + std::to_string(groups.size()) +
                            "\r\nTotal=" + std::to_string(users.size() + groups.size());
  const auto sections = FindTableSections(FieldList::FromText(reply), users + groups);
  ASSERT_TRUE(sections);
  EXPECT_EQ(NamesOf(*sections), (std::vector<std::string>{"Users", "Groups"}));
  EXPECT_EQ((*sections)[0].table.RowCount(), 3u);
  EXPECT_EQ((*sections)[0].bytes, users.size());
  EXPECT_EQ((*sections)[1].bytes, groups.size());
}

TEST(ToolsSectionFinder, WithoutNamedSizesTheWholeFileIsOneTableOrNone) {
  const std::string users = NumbersStream(2);
  const auto whole = FindTableSections(FieldList::FromText("Users=5\r\nName=x"), users);
  ASSERT_TRUE(whole);
  EXPECT_EQ(NamesOf(*whole), (std::vector<std::string>{""}));
  EXPECT_EQ((*whole)[0].bytes, users.size());

  EXPECT_FALSE(FindTableSections(FieldList::FromText("File=4"), "%PDF"));
  EXPECT_FALSE(FindTableSections(FieldList::FromText(""), ""));
}

// Forty equal sizes could be chosen in countless ways; each way on from one
// place is tried once, and a file none of them covers is a stored file.
TEST(ToolsSectionFinder, ManyEqualSizesWithNoWayThroughEndQuickly) {
  const std::string table = NumbersStream(0);
  std::string reply;
  for (int i = 0; i < 40; ++i) {
    reply += "S" + std::to_string(i) + "=" + std::to_string(table.size()) + "\r\n";
  }
  std::string file;
  for (int i = 0; i < 20; ++i) file += table;
  file += "tail";
  EXPECT_FALSE(FindTableSections(FieldList::FromText(reply), file));
}

}  // namespace
}  // namespace qmx
