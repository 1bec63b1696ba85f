/*
 * Checks how a result file holding several table streams back to back is split again and read. One
 * path takes the section sizes from a reply's fields, cuts the file by them and looks sections up
 * by name. The other reads section by section with a position that the caller keeps between calls.
 * Both start from the same two-table fixture, whose second table has no rows, so an empty section
 * is covered too.
 */
#include "common/result_sections.h"

#include <gtest/gtest.h>

#include "common/byte_io.h"
#include "common/codepage.h"
#include "common/memory_table_stream.h"

namespace qmx {
namespace {

// Builds a table with a single text field of width 20 and one row per value. An empty list still
// leaves the field in place, so the table has a layout but no rows.
MemoryTable OneColumn(const std::string& name, std::initializer_list<const char*> values) {
  MemoryTable table;
  table.AddField(name, FieldType::kText, 20);
  for (const char* value : values) table.SetText(table.AppendRow(), 0, Ko(value));
  return table;
}

// A result file of two sections, as `_findPersonWorkAndSuit` writes it.
struct TwoSections {
  MemoryTable work = OneColumn("work_name", {"본사", "지점"});
  MemoryTable suits = OneColumn("suit_num", {});
  // Members are initialised in the order they are declared, so the tables must stand before their
  // streams and both streams before the joined result.
  std::string first = WriteMemoryTableStream(work);
  std::string second = WriteMemoryTableStream(suits);
  std::string result = first + second;
};

TEST(ResultSections, CutsAtTheSizesNamedInTheReply) {
  const TwoSections file;
  FieldList reply;
  reply.Set("per_key", "{K}");
  reply.Set("Work", std::to_string(file.first.size()));
  reply.Set("Suits", std::to_string(file.second.size()));
  const std::string_view names[] = {"work", "SUITS"};
  // The case of these names differs from the reply's on purpose: matching ignores case, and the
  // returned size carries the reply's spelling, "Work". The field per_key is not asked for, so its
  // text is not taken as a size.
  const std::vector<SectionSize> sizes = SectionSizesInReply(reply, names);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].name, "Work");

  const std::vector<ResultSection> sections = CutResultSections(file.result, sizes);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(ReadMemoryTableStream(FindSection(sections, "WORK")->bytes), file.work);
  EXPECT_EQ(ReadMemoryTableStream(FindSection(sections, "suits")->bytes), file.suits);
  EXPECT_EQ(FindSection(sections, "per_key"), nullptr);
}

TEST(ResultSections, WithoutSizesTheWholeFileIsOneSection) {
  const TwoSections file;
  const std::vector<ResultSection> sections = CutResultSections(file.first, {});
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].bytes, file.first);
  EXPECT_TRUE(CutResultSections("", {}).empty());
}

TEST(ResultSections, SizesMustBeNumbersThatAddUpToTheFile) {
  const std::string result(10, 'x');
  struct Case {
    std::vector<SectionSize> sizes;
    bool valid;
  };
  // The sizes must add up to exactly 10. In the pair 18446744073709551615 and 11, a 64-bit sum
  // would wrap round to 10 and look right, so the overflow itself has to be caught. Signs, blanks
  // and exponents are refused even where the value would be 10.
  const Case cases[] = {
      {{{"A", "4"}, {"B", "6"}}, true},
      {{{"A", "0"}, {"B", "10"}}, true},
      {{{"A", "4"}, {"B", "5"}}, false},
      {{{"A", "4"}, {"B", "7"}}, false},
      {{{"A", "11"}}, false},
      {{{"A", "18446744073709551615"}, {"B", "11"}}, false},
      {{{"A", "99999999999999999999999"}}, false},
      {{{"A", ""}}, false},
      {{{"A", "-10"}}, false},
      {{{"A", "+10"}}, false},
      {{{"A", " 10"}}, false},
      {{{"A", "10 "}}, false},
      {{{"A", "1e1"}}, false},
  };
  for (const Case& c : cases) {
    if (c.valid) {
      EXPECT_NO_THROW(CutResultSections(result, c.sizes)) << c.sizes.back().size;
    } else {
      EXPECT_THROW(CutResultSections(result, c.sizes), ResultSectionError) << c.sizes[0].size;
    }
  }
}

TEST(LoadSection, ReadsSectionsOneAfterTheOther) {
  const TwoSections file;
  size_t position = 0;
  EXPECT_EQ(LoadSection(file.result, position, file.first.size()), file.work);
  EXPECT_EQ(position, file.first.size());
  EXPECT_EQ(LoadSection(file.result, position, file.second.size()), file.suits);
  EXPECT_EQ(position, file.result.size());
  // Nothing is left to read, so one more byte raises, and the position stays at the end.
  EXPECT_THROW(LoadSection(file.result, position, 1), TruncatedData);
  EXPECT_EQ(position, file.result.size());
}

TEST(LoadSection, SizeOfTheWholeStreamReadsFromItsStart) {
  const TwoSections file;
  size_t position = 7;  // wherever the stream stands
  EXPECT_EQ(LoadSection(file.first, position, file.first.size()), file.work);
  EXPECT_EQ(position, file.first.size());
}

TEST(LoadSection, DamagedSectionIsPassedAndRaises) {
  const TwoSections file;
  // The first section loses its last byte and its stated size shrinks with it, so the cut is right
  // but the table inside is incomplete. The position still moves past it, which lets the second
  // section be read.
  const std::string upload = file.first.substr(0, file.first.size() - 1) + file.second;
  size_t position = 0;
  EXPECT_THROW(LoadSection(upload, position, file.first.size() - 1), TruncatedData);
  EXPECT_EQ(position, file.first.size() - 1);
  EXPECT_EQ(LoadSection(upload, position, file.second.size()), file.suits);
  EXPECT_THROW(LoadSection(upload, position, -1), ResultSectionError);
}

}  // namespace
}  // namespace qmx
