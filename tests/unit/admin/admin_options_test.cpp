// The administration tool's command line and its name=value arguments.
#include "admin/admin_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "admin/admin_values.h"
#include "common/codepage.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The first words give area and action. After them each plain word becomes an operand and each
// word holding "=" an assignment, while --office-db takes the next word as its value wherever it
// stands, here in the middle of the assignments.
TEST(AdminOptions, CommandsTakeTheirOperandsAndValues) {
  const std::vector<std::string> args = {
      "user", "add", "1001", "김철수", "postion=변호사", "--office-db", "office_2", "email=a=b@c"};
  const AdminCommand command = ParseAdminCommand(args);
  EXPECT_EQ(command.area, "user");
  EXPECT_EQ(command.action, "add");
  // Operands come back in code page 949, but assignments keep the bytes they were given;
  // ParseAdminValues converts those later. "email=a=b@c" stays whole, so a value may itself
  // contain "=".
  EXPECT_EQ(command.operands, (std::vector<std::string>{"1001", Ko("김철수")}));
  EXPECT_EQ(command.assignments, (std::vector<std::string>{"postion=변호사", "email=a=b@c"}));
  EXPECT_EQ(command.office_database, "office_2");
  EXPECT_FALSE(command.new_password);

  const std::vector<std::string> change = {"office", "change", "1001", "--password"};
  EXPECT_TRUE(ParseAdminCommand(change).new_password);
  // This area has no action word, so 1001 is already an operand.
  const std::vector<std::string> installation = {"installation", "1001"};
  EXPECT_EQ(ParseAdminCommand(installation).operands, std::vector<std::string>{"1001"});
}

TEST(AdminOptions, MalformedCommandLinesAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"office"},
      {"office", "rename", "1"},
      {"user", "add", "1001"},
      {"user", "list"},
      {"office", "list", "extra"},
      {"office", "remove", "1", "firm_name=x"},
      {"user", "remove", "kim", "--password"},
      {"user", "add", "1001", "kim", "--password"},
      {"installation"},
      {"--office-db"},
      {"--verbose", "office", "list"},
      {"user", "remove", ""},
      {"user", "remove", "\xff"},
  };
  for (const std::vector<std::string>& args : cases) {
    // Catching the error by hand lets the test check its kind as well; EXPECT_THROW alone would
    // accept an AdminError of another kind.
    try {
      ParseAdminCommand(args);
      ADD_FAILURE() << "accepted: " << ::testing::PrintToString(args);
    } catch (const AdminError& error) {
      EXPECT_EQ(error.kind, AdminFailure::kUsage) << error.what();
    }
  }
}

TEST(AdminValues, NamesIgnoreCaseValuesBecomeCodePage949AndFlagsAreYesOrNo) {
  constexpr SqlFixed kColumns[] = {"userName", "db_view", "email"};
  const std::vector<std::string> args = {"USERNAME=이서연", "db_view=y", "email="};
  // Column names match without regard to case and come back as kColumns spells them. "email=" is a
  // valid empty value.
  const AdminValues values = ParseAdminValues(args, kColumns);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].column.view(), "userName");
  EXPECT_EQ(values[0].value, Ko("이서연"));
  EXPECT_EQ(values[1].value, "Y");
  EXPECT_EQ(values[2].value, "");

  // In order: an unknown column, no "=", a flag that is neither y nor n, one column twice in
  // different case, and a byte that is not UTF-8.
  const std::vector<std::vector<std::string>> refused = {
      {"phone=1"}, {"userName"}, {"db_view=yes"}, {"email=a", "Email=b"}, {"userName=\xff"}};
  for (const std::vector<std::string>& bad : refused) {
    EXPECT_THROW(ParseAdminValues(bad, kColumns), AdminError) << bad[0];
  }
}

}  // namespace
}  // namespace qmx
