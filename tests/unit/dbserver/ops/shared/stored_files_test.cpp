// Which document keys may name a file in the user-file folder.
#include "dbserver/ops/shared/stored_files.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qmx {
namespace {

// The key is a string_view so that a case can carry a zero byte inside it.
struct KeyCase {
  std::string_view key;
  bool plain;
};

// Separators of both kinds are refused wherever they stand, but dots only when they are the whole
// name, so "..x" passes and ".." does not.
TEST(StoredFileKeyTest, OnlyPlainFileNamesAreKeys) {
  const KeyCase cases[] = {
      {"{0A1B2C3D-0000-4000-8000-123456789ABC}", true},
      {"report.v2", true},
      {"..x", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../x", false},
      {"a/b", false},
      {"/etc", false},
      {"a\\b", false},
      {"..\\x", false},
      {std::string_view("a\0b", 3), false},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(IsPlainFileKey(c.key), c.plain) << "key \"" << std::string(c.key) << "\"";
  }
}

}  // namespace
}  // namespace qmx
