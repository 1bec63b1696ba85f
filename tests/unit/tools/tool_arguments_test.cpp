/*
 * Walks argument lists and checks how they are split into plain words, flags and options with
 * values. WalkArguments gathers the outcome in a Walk, so a test can compare what the callback
 * received with the words set aside. A list that breaks the rules ends in a UsageError instead.
 */
#include "tools/tool_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qmx {
namespace {

// What the walk handed over, "name=value" each, and the words.
struct Walk {
  bool finished = false;
  std::vector<std::string> taken;
  // Views, not copies: the text must outlive the Walk, which the string literals in these tests
  // do.
  std::vector<std::string_view> words;
};

Walk WalkArguments(const std::vector<std::string_view>& arguments) {
  Walk walk;
  walk.finished = ForEachToolArgument(
      arguments, walk.words, {"--flag"}, [&](std::string_view name, std::string_view value) {
        // Turning a name down here is what makes the walk report an unknown option.
        if (name == "--unknown") return false;
        walk.taken.push_back(std::string(name) + "=" + std::string(value));
        return true;
      });
  return walk;
}

TEST(ToolsToolArguments, WordsFlagsAndOptionsInTheirOrder) {
  // --b takes the argument after it even though that starts with dashes, so --c is a value here.
  const Walk walk = WalkArguments({"one", "--a", "x", "--flag", "two", "--b", "--c"});
  EXPECT_TRUE(walk.finished);
  EXPECT_EQ(walk.taken, (std::vector<std::string>{"--a=x", "--flag=", "--b=--c"}));
  EXPECT_EQ(walk.words, (std::vector<std::string_view>{"one", "two"}));
}

TEST(ToolsToolArguments, HelpStopsTheWalk) {
  for (std::string_view help : {"--help", "-h"}) {
    // --unknown would throw if the walk went on past the help option.
    const Walk walk = WalkArguments({"--a", "x", help, "--unknown", "y"});
    EXPECT_FALSE(walk.finished) << help;
    EXPECT_EQ(walk.taken, (std::vector<std::string>{"--a=x"})) << help;
  }
}

TEST(ToolsToolArguments, AMissingValueOrAnUnknownNameIsAUsageError) {
  const auto message = [](const std::vector<std::string_view>& arguments) -> std::string {
    try {
      WalkArguments(arguments);
    } catch (const UsageError& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ(message({"word", "--a"}), "--a wants a value");
  EXPECT_EQ(message({"--unknown", "v"}), "unknown option --unknown");
  EXPECT_EQ(message({"word", "--flag"}), "no error");
}

}  // namespace
}  // namespace qmx
