/*
 * Runs two small tool bodies through RunToolMain: one returns a status, which comes back unchanged
 * with nothing on standard error, the other throws, which becomes one line there and the given
 * failure code.
 */
#include "tools/tool_main.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qmx {
namespace {

int ArgumentCount(int argc, char**) {
  return argc;
}

int Failing(int, char**) {
  throw std::runtime_error("no such file");
}

TEST(ToolsToolMain, TheRunsExitStatusOrOneLineAndTheFailureCode) {
  char name[] = "tool";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  // 9 differs from the argument count 1, so the two paths cannot be confused.
  EXPECT_EQ(RunToolMain("qmx-test", ArgumentCount, 1, argv, 9), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunToolMain("qmx-test", Failing, 1, argv, 9), 9);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "qmx-test: no such file\n");
}

}  // namespace
}  // namespace qmx
