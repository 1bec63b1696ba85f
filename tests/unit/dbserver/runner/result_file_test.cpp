// A request's result: what the client receives is the same bytes whether the
// result stayed in memory or went through its file in Temp/, and no file of
// a request outlives it; a stored file is sent as it is and stays.
#include "dbserver/runner/result_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/line_io.h"
#include "common/memory_table.h"
#include "common/memory_table_stream.h"
#include "test_support.h"

namespace qmx {
namespace {

MemoryTable Names(size_t rows) {
  MemoryTable table;
  table.AddField("name", FieldType::kText, 40);
  for (size_t i = 0; i < rows; ++i) table.SetText(table.AppendRow(), 0, "name " + std::to_string(i));
  return table;
}

size_t FilesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(ResultFile, SendsTheSameBytesFromMemoryOrFromItsFile) {
  const std::string first = WriteMemoryTableStream(Names(3));
  const std::string second = WriteMemoryTableStream(Names(500));
  const std::string expected = first + "raw" + second;
  struct Case {
    uint64_t memory_limit;
    bool on_disk;
  };
  for (const Case& c : {Case{1 << 20, false}, Case{first.size() + 3, true}, Case{0, true}}) {
    test::TempFolder temp;
    {
      ResultFile result(temp.Path(), c.memory_limit);
      MemoryTable table = Names(3);
      EXPECT_EQ(result.AppendSection(table), first.size());
      EXPECT_EQ(table.FieldCount(), 0u);  // closed
      result.Append("raw");
      table = Names(500);
      EXPECT_EQ(result.AppendSection(table), second.size());
      EXPECT_EQ(result.Size(), expected.size());
      EXPECT_EQ(result.OnDisk(), c.on_disk) << c.memory_limit;
      EXPECT_EQ(FilesIn(temp.Path()), c.on_disk ? 1u : 0u) << c.memory_limit;
      MemoryStream sent("");
      result.SendTo(sent);
      EXPECT_EQ(sent.Output(), expected) << c.memory_limit;
    }
    EXPECT_EQ(FilesIn(temp.Path()), 0u) << c.memory_limit;
  }
}

TEST(ResultFile, AStoredFileIsSentAsItIsAndStays) {
  test::TempFolder temp;
  const std::filesystem::path stored = temp.Path() / "stored.hwp";
  test::WriteTextFile(stored, "document bytes");
  {
    ResultFile result(temp.Path(), 1 << 20);
    EXPECT_FALSE(result.UseExisting(temp.Path() / "missing"));
    EXPECT_FALSE(result.UseExisting(temp.Path()));  // a folder
    ASSERT_TRUE(result.UseExisting(stored));
    EXPECT_EQ(result.Size(), 14u);
    MemoryStream sent("");
    result.SendTo(sent);
    EXPECT_EQ(sent.Output(), "document bytes");
  }
  EXPECT_TRUE(std::filesystem::exists(stored));
}

}  // namespace
}  // namespace qmx
