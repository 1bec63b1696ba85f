// Runs the staged qmx-uplist program as an administrator would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/codepage.h"
#include "release/up_file.h"
#include "test_support.h"

namespace qmx {
namespace {

// The outcome of one run. `succeeded` starts as false and turns true just when the shell reports
// exit status 0, so a program that could not be started counts as failed too.
struct ToolRun {
  bool succeeded = false;
  std::string out;
  std::string err;
};

class QmxUplistTool : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (folder_.Path() / name).string(); }

  // `args` are passed through the shell unquoted; the temp paths hold no
  // characters the shell would treat specially.
  ToolRun Run(const std::string& args, const std::string& input = "") const {
    // The temporary stream is destroyed at the end of this statement, so the input is flushed and
    // closed before the shell opens it. It is written for empty input too, because the redirection
    // below needs a file to exist.
    std::ofstream(PathOf("stdin"), std::ios::binary) << input;
    const std::string command = "'" + std::string(QMX_STAGE_BIN) + "/qmx-uplist' " + args + " < '" +
                                PathOf("stdin") + "' > '" + PathOf("stdout") + "' 2> '" +
                                PathOf("stderr") + "'";
    ToolRun run;
    // The shell hands on the exit status of the tool, so zero here means that the tool itself
    // returned zero.
    run.succeeded = std::system(command.c_str()) == 0;
    run.out = test::ReadTextFile(PathOf("stdout"));
    run.err = test::ReadTextFile(PathOf("stderr"));
    return run;
  }

  test::TempFolder folder_;
};

TEST_F(QmxUplistTool, WrittenListShowsBackIdentically) {
  // The six fields include uDir second, uFileName third, uFileSize fifth and uFileKind last. The
  // third line leaves all but the size empty, and the fourth has a size of 1e20, which must come
  // back written out in full.
  const std::string lines =
      "EXE|Bin|DsQMX.exe|1.0.12|1843200|\n"
      "DATA|Data|사건기호.dat|2024.01|0.5|자료\n"
      "||||0|\n"
      "EXE||한글 파일명.exe|1.10|100000000000000000000|서버\n"
      "DOC|Set|-size.txt|1.0|-12.25|\n";
  const std::string list_path = PathOf("QMX.SV");
  const ToolRun write = Run("write " + list_path, lines);
  ASSERT_TRUE(write.succeeded) << write.err;
  EXPECT_EQ(write.out, "");

  const ToolRun show = Run("show " + list_path);
  ASSERT_TRUE(show.succeeded) << show.err;
  EXPECT_EQ(show.out, lines);

  // The list is the programs' own format: texts in code page 949, and the
  // path it was saved under inside it.
  TUpFile list;
  list.FileName = list_path;
  list.LoadFromFileChecked();
  ASSERT_EQ(list.Items.Count(), 5);
  // Items count from zero, so the second line is item 1.
  EXPECT_EQ(list.Items.IndexOfFile(Ko("사건기호.dat")), 1);
  EXPECT_EQ(list.Items[3].uFileKind, Ko("서버"));
  EXPECT_EQ(list.Items[0].uFileSize, 1843200);
  // The path is looked for in the inflated bytes, not in the file as it lies on disk.
  const std::string stream = InflateComponentStream(test::ReadTextFile(list_path));
  EXPECT_NE(stream.find(std::filesystem::absolute(list_path).string()), std::string::npos);
}

TEST_F(QmxUplistTool, SizesAreShownInTheirShortestForm) {
  const std::string list_path = PathOf("sizes.SV");
  // A line end with CR and an empty line are both accepted. The last size is above 2^53, where a
  // double holds just even numbers, so ...567 comes back as ...568.
  ASSERT_TRUE(Run("write " + list_path,
                  "||||1e3|\r\n\n||||0.1000|\n||||2.5e-7|\n||||-0|\n||||12345678901234567|\n")
                  .succeeded);
  const ToolRun show = Run("show " + list_path);
  ASSERT_TRUE(show.succeeded) << show.err;
  EXPECT_EQ(show.out, "||||1000|\n||||0.1|\n||||2.5e-07|\n||||0|\n||||12345678901234568|\n");
}

TEST_F(QmxUplistTool, BadInputIsRefusedWithAReason) {
  struct Case {
    std::string args;
    std::string input;
    std::string message;  // part of what the tool says on stderr
  };
  const std::string list_path = PathOf("out.SV");
  // A line needs exactly six fields: four bars make five and six bars make seven. The emoji has no
  // code page 949 character, and a lone \xC3 is not complete UTF-8.
  const Case cases[] = {
      {"", "", "usage"},
      {"show", "", "usage"},
      {"copy " + list_path, "", "usage"},
      {"show " + list_path + " extra", "", "usage"},
      {"write " + list_path, "A|Bin|x.exe|1|2\n", "line 1: 5 fields"},
      {"write " + list_path, "A|Bin|x.exe|1|2||\n", "line 1: 7 fields"},
      {"write " + list_path, "A|Bin|x.exe|1|2|\nA|Bin|y.exe|1|12kb|\n",
       "line 2: uFileSize \"12kb\""},
      {"write " + list_path, "A|Bin|x.exe|1||\n", "is not a number"},
      {"write " + list_path, "A|Bin|x.exe|1|nan|\n", "is not a number"},
      {"write " + list_path, "A|Bin|😀.exe|1|2|\n", "line 1: uFileName"},
      {"write " + list_path, "A|\xC3|x.exe|1|2|\n", "line 1: uDir"},
      {"write " + PathOf("no-such-folder/QMX.SV"), "A|Bin|x.exe|1|2|\n", "could not write"},
      {"show " + PathOf("missing.SV"), "", "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " <<< " + c.input);
    const ToolRun run = Run(c.args, c.input);
    EXPECT_FALSE(run.succeeded);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // The cases share this path, so a list left by one would also show up in the next. In the
    // "12kb" case the first line is good, yet no partial list may remain.
    EXPECT_FALSE(std::filesystem::exists(list_path));
  }
}

TEST_F(QmxUplistTool, ShowOfADamagedFileFails) {
  const std::string list_path = PathOf("damaged.SV");
  std::ofstream(list_path, std::ios::binary) << "not a list";
  const ToolRun run = Run("show " + list_path);
  EXPECT_FALSE(run.succeeded);
  EXPECT_NE(run.err.find("cannot read the update list"), std::string::npos) << run.err;
}

TEST_F(QmxUplistTool, ShowRefusesTextsThatOneLineCannotHold) {
  TUpFile list;
  list.FileName = PathOf("pipe.SV");
  // The name is set on the item directly, because in the tool's text input the bar would split it
  // into two fields.
  list.Items.Add().uFileName = "a|b";
  list.SaveToFile();
  const ToolRun run = Run("show " + list.FileName);
  EXPECT_FALSE(run.succeeded);
  // The message counts items from one, unlike Items itself.
  EXPECT_NE(run.err.find("item 1: uFileName"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace qmx
