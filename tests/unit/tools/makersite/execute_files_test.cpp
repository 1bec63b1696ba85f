/*
 * Checks how a requested path is turned into a file of the served folder. ExecuteFile returns the
 * file to serve or nothing, and ReadServedFile then gives its content.
 */
#include "tools/makersite/execute_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace qmx::site {
namespace {

namespace fs = std::filesystem;

TEST(ExecuteFile, ServesOnlyRegularFilesInsideTheFolder) {
  test::TempFolder temp;
  const fs::path folder = temp.Path() / "execute";
  fs::create_directories(folder / "Bin");
  test::WriteTextFile(folder / "QMX.SV", "list");
  test::WriteTextFile(folder / "Bin" / "SvQMX", "program");
  test::WriteTextFile(temp.Path() / "secret", "not served");
  // One link leads out of the folder and one stays inside: what counts is where a link ends, not
  // that it is a link.
  fs::create_symlink(temp.Path() / "secret", folder / "link-out");
  fs::create_symlink(folder / "QMX.SV", folder / "link-in");

  const std::vector<std::pair<std::string, std::string>> served = {
      {"QMX.SV", "list"}, {"Bin/SvQMX", "program"}, {"link-in", "list"}};
  for (const auto& [path, content] : served) {
    const std::optional<fs::path> file = ExecuteFile(folder, path);
    ASSERT_TRUE(file) << path;
    EXPECT_EQ(ReadServedFile(*file), content) << path;
  }
  // A path with a parent step is refused even when it would end inside the folder, as
  // Bin/../QMX.SV does. A folder, an absolute path, a backslash and an empty path are refused too.
  const std::vector<std::string> refused = {
      "../secret", "Bin/../QMX.SV", "..",      (temp.Path() / "secret").string(),
      "link-out",  "Bin",           "missing", "",
      "Bin\\SvQMX"};
  for (const std::string& path : refused)
    EXPECT_EQ(ExecuteFile(folder, path), std::nullopt) << path;
  // Without a folder configured, nothing is served.
  EXPECT_EQ(ExecuteFile("", "QMX.SV"), std::nullopt);
}

}  // namespace
}  // namespace qmx::site
