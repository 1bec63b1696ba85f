// Runs the staged qmx-isam program on stores of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "office/suit_code.h"
#include "sql/isam_store.h"
#include "test_support.h"
#include "tools/isam/office_lists.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

using test::ToolRun;

constexpr std::string_view kListHeader = "ctrl_loc\tcontrol_suit\tb_text\tb_value\n";

// Found beside this source through __FILE__, so the source tree must still be in place when the
// test runs.
fs::path SamplePath() {
  return fs::path(__FILE__).parent_path() / "legal_dong_sample.tsv";
}

// Reads the whole result and counts it, so the query can be any select without a count of its own.
size_t RowCount(IsamStore& store, const SqlText& query) {
  return store.Query(query).rows.size();
}

// The rows of a query, values in UTF-8, a missing one as "NULL".
std::vector<std::vector<std::string>> Rows(IsamStore& store, const SqlText& query,
                                           std::span<const SqlParam> params = {}) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : store.Query(query, params).rows) {
    std::vector<std::string>& shown = rows.emplace_back();
    // Stored text comes back in code page 949 and is turned to UTF-8, so a test can compare it
    // with its own literals. A null must not pass for an empty text, hence the word in its place.
    for (const auto& value : row) shown.push_back(value ? Cp949ToUtf8(*value) : "NULL");
  }
  return rows;
}

// True just for mode 0600. The mask drops bits beyond the nine permission bits before the
// comparison, which is exact: 0640 fails for the extra group bit, 0400 for the missing write bit.
bool IsPrivate(const fs::path& file) {
  return (fs::status(file).permissions() & fs::perms::all) ==
         (fs::perms::owner_read | fs::perms::owner_write);
}

// Gives each test a temporary folder with a store path that has no file behind it until the tool
// makes one. The tool runs as a program of its own, so a test and the tool share state through
// files alone: a test opens the store itself to look at or add rows.
class QmxIsamTool : public ::testing::Test {
 protected:
  fs::path PathOf(const std::string& name) const { return folder_.Path() / name; }
  std::string Store() const { return PathOf("ISAM.db").string(); }

  // Runs the tool on the test's own store, which is why tests pass just the command and its
  // operands.
  ToolRun Run(std::vector<std::string> args) const { return RunOn(Store(), std::move(args)); }

  // Puts the store option in front of the command: {"links", "list"} runs as --store PATH links
  // list. The arguments are taken by value, so the insertion leaves the caller's list as it was.
  ToolRun RunOn(const std::string& store, std::vector<std::string> args) const {
    args.insert(args.begin(), {"--store", store});
    return test::RunProgram(folder_.Path(), std::string(QMX_STAGE_BIN) + "/qmx-isam", args);
  }

  // Uses EXPECT because the ASSERT macros need a function that returns nothing. A failed install
  // is therefore reported, but the test goes on.
  ToolRun Install() const {
    const ToolRun run = Run({"install"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run;
  }

  // Returns the path as text so that a call can stand directly among the arguments of a run. A
  // second call with the same name puts new content under the same path.
  std::string Write(const std::string& name, const std::string& content) const {
    test::WriteTextFile(PathOf(name), content);
    return PathOf(name).string();
  }

  test::TempFolder folder_;
};

// Counts the built-in list with the tool's own parser, so the expected numbers follow the list
// when it is edited.
size_t BuiltinRows(const OfficeList& list) {
  return ParseOfficeList(list, list.builtin, std::string(list.builtin_source)).size();
}

TEST_F(QmxIsamTool, InstallMakesTheTablesAndLoadsTheBuiltInData) {
  const ToolRun run = Install();
  // The lists are picked by position: courts first, prosecutors' offices second. A change of that
  // order would break the messages and tables checked below.
  const OfficeList& courts = OfficeLists()[0];
  const OfficeList& prosecutors = OfficeLists()[1];
  EXPECT_NE(run.out.find("qmx-isam: loaded " + std::to_string(BuiltinRows(courts)) + " courts\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("qmx-isam: loaded " + std::to_string(BuiltinRows(prosecutors)) +
                         " prosecutors' offices\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(IsPrivate(Store()));

  IsamStore store(Store(), IsamOpen::kExisting);
  EXPECT_EQ(RowCount(store, "select * from tbl_qmb_scourt"), BuiltinRows(courts));
  EXPECT_EQ(RowCount(store, "select * from tbl_qmb_spo"), BuiltinRows(prosecutors));
  // Bound text has to be in the code page the store keeps, so the city goes through Ko first.
  const SqlParam seoul[] = {SqlParam::Text(Ko("서울"))};
  EXPECT_EQ(
      Rows(store,
           "select b_value from tbl_qmb_scourt where ctrl_loc = ? and b_text = '지방법원' limit 1",
           seoul),
      (std::vector<std::vector<std::string>>{{"서울중앙지방법원"}}));

  // The symbols of each code in their fixed order, "재그" twice as the codes have it.
  const auto symbols = [&](std::string_view code) {
    const SqlParam key[] = {SqlParam::Text(code)};
    std::vector<std::string> stored;
    // The rowid order is the order in which the rows were put in, so the comparison also covers
    // the sequence of symbols. Sorting by the symbol would hide a wrong order. The query result
    // lives until the loop ends because the loop binds to a member of it.
    for (const auto& row : store
                               .Query("select code from tbl_qmb_suitcode where kind_code = ? "
                                      "order by rowid",
                                      key)
                               .rows) {
      stored.push_back(*row[0]);
    }
    return stored;
  };
  EXPECT_EQ(symbols("CI01"), SuitCodes().GetSymbols("CI01"));
  EXPECT_EQ(symbols("ET06"), SuitCodes().GetSymbols("ET06"));
  // A code without symbols leaves no rows at all, not a row with an empty symbol.
  EXPECT_TRUE(symbols("GT03").empty());
  // Spelled out here, unlike the two codes above, so that one check does not depend on what
  // SuitCodes returns.
  EXPECT_EQ(symbols("FA03"),
            (std::vector<std::string>{Ko("호"), Ko("호파"), Ko("금"), Ko("물"), Ko("증")}));
}

// Fills the store with the office's own data, installs a second time and counts what is left.
// Templates, links, addresses and options must stay, while the court list goes back to the
// built-in one.
TEST_F(QmxIsamTool, InstallAgainKeepsWhatTheOfficeAddedAndRestoresTheBuiltInLists) {
  Install();
  // The length is given because the content holds a zero byte: three letters and three bytes make
  // 6. Built from the literal alone, the string would end after "HWP".
  const std::string hwp = Write("form.hwp", std::string("HWP\0\1\2", 6));
  ASSERT_EQ(Run({"templates", "add", "office", hwp, "subject=위임장"}).exit_code, 0);
  ASSERT_EQ(Run({"links", "load", Write("links.tsv", "code\tjiga\ths\nL1\thttp://a\thttp://b\n")})
                .exit_code,
            0);
  ASSERT_EQ(Run({"addresses", "load", SamplePath().string()}).exit_code, 0);
  // This one-row list is the part that must not last: after the second install the court table has
  // the built-in number of rows again.
  ASSERT_EQ(Run({"courts", "load",
                 Write("courts.tsv",
                       std::string(kListHeader) + "제주\t제주지법\t지방법원\t제주지방법원\n")})
                .exit_code,
            0);
  {
    // The block closes the test's connection before the tool opens the same file again.
    IsamStore store(Store(), IsamOpen::kExisting);
    const SqlParam option[] = {SqlParam::Text("1"), SqlParam::Text("kim"), SqlParam::Bytes("opts")};
    // The column name is quoted because VALUES is a keyword of SQL.
    store.Execute("insert into tbl_option (Kind, User_Id, \"Values\") values (?, ?, ?)", option);
  }

  Install();
  IsamStore store(Store(), IsamOpen::kExisting);
  // One added template of the office takes a row in each of these two tables, so both are checked.
  EXPECT_EQ(RowCount(store, "select * from tbl_user_infohmf"), 1u);
  EXPECT_EQ(RowCount(store, "select * from tbl_user_hmf"), 1u);
  EXPECT_EQ(RowCount(store, "select * from tbl_link"), 1u);
  EXPECT_EQ(RowCount(store, "select * from tbl_qmb_addrcode"), 18u);
  EXPECT_EQ(RowCount(store, "select * from tbl_option"), 1u);
  EXPECT_EQ(RowCount(store, "select * from tbl_qmb_scourt"), BuiltinRows(OfficeLists()[0]));
}

TEST_F(QmxIsamTool, LoadsTheAddressRegisterInEitherEncoding) {
  Install();
  const ToolRun run = Run({"addresses", "load", SamplePath().string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "qmx-isam: loaded 18 address codes from " + SamplePath().string() + "\n");
  // Opens the store anew on each call, so it reads what the last run of the tool left and holds no
  // connection during the next one.
  const auto all = [&] {
    IsamStore store(Store(), IsamOpen::kExisting);
    return Rows(store, "select code, city, gugun, dong, lee from tbl_qmb_addrcode order by code");
  };
  const auto from_utf8 = all();
  // The codes sort as ten-digit texts, so the last row is the one with the highest code. Its four
  // name parts show how one full name is split into city, district, town and village.
  EXPECT_EQ(from_utf8.back(), (std::vector<std::string>{"4311125321", "충청북도", "청주시 상당구",
                                                        "가덕면", "계산리"}));

  // The sample is UTF-8, and Ko turns the same content into code page 949. The rows must be equal
  // after the second load, which also shows that a load replaces the register: adding to it would
  // give 36 rows instead of 18.
  const std::string cp949 = Write("register.txt", Ko(test::ReadTextFile(SamplePath())));
  ASSERT_EQ(Run({"addresses", "load", cp949}).exit_code, 0);
  EXPECT_EQ(all(), from_utf8);
}

// Each load checks its whole file first: a bad line leaves the table as it was.
TEST_F(QmxIsamTool, AMalformedFileNamesItsLineAndLoadsNothing) {
  Install();
  // The address and link tables get rows first, because a table that was empty before could not
  // show that a failed load keeps its content.
  ASSERT_EQ(Run({"addresses", "load", SamplePath().string()}).exit_code, 0);
  ASSERT_EQ(Run({"links", "load", Write("links.tsv", "code\tjiga\ths\nL1\ta\tb\n")}).exit_code, 0);
  // The third member starts with a colon because it is joined to the file's path, giving PATH:3:
  // and the problem. The query names the table that the command would have changed.
  struct Case {
    std::string command;
    std::string content;
    std::string line_and_problem;
    SqlText table_query;
  };
  const Case cases[] = {
      {"courts",
       std::string(kListHeader) + "서울\t서울고법\t고등법원\t서울고등법원\n부산\t부산지법\n",
       ":3: 2 cells", "select * from tbl_qmb_scourt"},
      {"prosecutors", std::string(kListHeader) + "\n\n서울\t대검\t법원\t대검찰청\n",
       ":4: the kind is none of", "select * from tbl_qmb_spo"},
      {"addresses",
       "법정동코드\t법정동명\t폐지여부\n1100000000\t서울특별시\t존재\n12345\tx\t존재\n",
       ":3: the code is not ten digits", "select * from tbl_qmb_addrcode"},
      {"links", "code\tjiga\ths\nL2\ta\tb\n\tc\td\n", ":3: the code cannot be empty",
       "select * from tbl_link"},
  };
  for (const Case& c : cases) {
    IsamStore before_store(Store(), IsamOpen::kExisting);
    // Taken before the run, as the values and not just their number, so a replaced row would show
    // too.
    const auto before = Rows(before_store, c.table_query);
    const std::string file = Write(c.command + ".bad", c.content);
    const ToolRun run = Run({c.command, "load", file});
    EXPECT_EQ(run.exit_code, 3) << c.command;
    // A search from position 0 that returns 0 means the text starts with the given prefix. The
    // rest of the message is left open.
    EXPECT_EQ(run.err.rfind("qmx-isam: " + file + c.line_and_problem, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    // A second connection reads the table after the tool has ended, to be compared with the rows
    // taken before.
    IsamStore after_store(Store(), IsamOpen::kExisting);
    EXPECT_EQ(Rows(after_store, c.table_query), before) << c.command;
  }
}

TEST_F(QmxIsamTool, ListsAndLinksSurviveAnExportAndALoadElsewhere) {
  Install();
  // The doubled backslash puts a backslash and the letter n into the file, the written form of a
  // line break inside a cell. L2 leaves its middle cell empty.
  const std::string links = Write(
      "links.tsv", "code\tjiga\ths\nL1\t지가 안내\\n둘째 줄\thttp://x/?a=1&b=2\nL2\t\thttp://y\n");
  ASSERT_EQ(Run({"links", "load", links}).exit_code, 0);
  // The list must print the loaded file byte for byte, so the line break comes out in its escaped
  // form again.
  EXPECT_EQ(Run({"links", "list"}).out, test::ReadTextFile(links));

  // Takes each list through a full circle: export from the first store, load into a new one,
  // export from there and compare the two files.
  for (const std::string what : {"courts", "prosecutors", "links"}) {
    const std::string exported = PathOf(what + ".out").string();
    const ToolRun run = Run({what, "export", exported});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(IsPrivate(exported));
    // The new store already has the built-in lists from its own install, so a load that added rows
    // instead of replacing them would be seen in the second export.
    const std::string copy = PathOf("copy-" + what + ".db").string();
    ASSERT_EQ(RunOn(copy, {"install"}).exit_code, 0);
    const ToolRun load = RunOn(copy, {what, "load", exported});
    EXPECT_EQ(load.exit_code, 0) << load.err;
    EXPECT_EQ(RunOn(copy, {what, "export", exported + "2"}).exit_code, 0);
    EXPECT_EQ(test::ReadTextFile(exported + "2"), test::ReadTextFile(exported)) << what;
  }
  // The built-in list's own form comes back out.
  const OfficeList& courts = OfficeLists()[0];
  EXPECT_EQ(test::ReadTextFile(PathOf("courts.out")), courts.builtin);
}

TEST_F(QmxIsamTool, TemplatesAreAddedListedExportedAndRemovedPerSet) {
  Install();
  // The length keeps the zero byte in the middle: 4 bytes, the zero and the 6 letters make 11, the
  // number the listing shows below.
  const std::string bytes("\xD0\xCF\x11\xE0\0binary", 11);
  const std::string form = Write("form.hwp", bytes);
  // Fields are given as name=value after the file. The second template below has just a subject,
  // and the fields left out are listed as empty cells.
  const ToolRun first = Run({"templates", "add", "office", form, "subject=소장 양식", "kind=민사",
                             "kind_detail=본안사건", "kind_code=CI01", "grade=1"});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, "qmx-isam: added " + form + " to the office's set as template 1\n");
  EXPECT_EQ(Run({"templates", "add", "office", form, "subject=답변서"}).out,
            "qmx-isam: added " + form + " to the office's set as template 2\n");
  EXPECT_EQ(Run({"templates", "add", "system", form, "subject=위임장"}).out,
            "qmx-isam: added " + form + " to the system's set as template 1\n");

  // The chk column reads N though no template was given a value for it, and the last column is the
  // size of the stored file.
  EXPECT_EQ(Run({"templates", "list", "office"}).out,
            "Seq\tsubject\tkind\tkind_detail\tkind_code\tgrade\tchk\tbytes\n"
            "1\t소장 양식\t민사\t본안사건\tCI01\t1\tN\t11\n"
            "2\t답변서\t\t\t\t\tN\t11\n");

  const std::string out = PathOf("out.hwp").string();
  // The template without a kind is the one exported, and its bytes must come back unchanged, the
  // zero byte included.
  const ToolRun exported = Run({"templates", "export", "office", "2", out});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(test::ReadTextFile(out), bytes);
  EXPECT_TRUE(IsPrivate(out));

  // Leaves template 2 as the only one of the office's set. A number taken from the count would be
  // 2 again and meet the one still there; the highest number plus one gives 3.
  EXPECT_EQ(Run({"templates", "remove", "office", "1"}).out,
            "qmx-isam: removed template 1 from the office's set\n");
  // Asking for a number that is gone is exit status 1, unlike a malformed number, which is refused
  // as an argument with status 2.
  const ToolRun gone = Run({"templates", "export", "office", "1", out});
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_EQ(gone.err, "qmx-isam: the office's set has no file of template 1\n");
  // Removing the same template twice fails the second time, so a script can tell that nothing was
  // removed.
  EXPECT_EQ(Run({"templates", "remove", "office", "1"}).exit_code, 1);
  // The next Seq follows the highest ever kept, not the count.
  EXPECT_EQ(Run({"templates", "add", "office", form, "subject=x"}).out,
            "qmx-isam: added " + form + " to the office's set as template 3\n");
  IsamStore store(Store(), IsamOpen::kExisting);
  // The system's set has its own table, and neither the additions to the office's set nor the
  // removal has touched its one row.
  EXPECT_EQ(RowCount(store, "select * from tbl_qmb_infohmf"), 1u);
}

TEST_F(QmxIsamTool, OptionsAreListedAndExported) {
  Install();
  {
    // Options are put in through a connection of the test's own, which the block closes before the
    // tool runs.
    IsamStore store(Store(), IsamOpen::kExisting);
    // One value starts with a zero byte, so its size of 3 shows that it is handled as bytes and
    // not as text. One user name is Korean, to cover the change of code page.
    const std::pair<std::string, std::string> rows[] = {{"kim", std::string("\0\1\2", 3)},
                                                        {Ko("이서연"), "abcdef"}};
    for (const auto& [user, value] : rows) {
      const SqlParam option[] = {SqlParam::Text("Grid"), SqlParam::Text(user),
                                 SqlParam::Bytes(value)};
      store.Execute("insert into tbl_option (Kind, User_Id, \"Values\") values (?, ?, ?)", option);
    }
  }
  EXPECT_EQ(Run({"options", "list"}).out, "User_Id\tKind\tbytes\nkim\tGrid\t3\n이서연\tGrid\t6\n");
  const std::string out = PathOf("grid.bin").string();
  // The name is UTF-8 on the command line but code page 949 in the store, so the tool must convert
  // it to find the row, and convert it back for its message.
  const ToolRun run = Run({"options", "export", "이서연", "Grid", out});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "qmx-isam: exported option Grid of user 이서연 (6 bytes) to " + out + "\n");
  EXPECT_EQ(test::ReadTextFile(out), "abcdef");
  EXPECT_TRUE(IsPrivate(out));
  // The user exists and the kind does not: both have to match for an option to be found.
  const ToolRun missing = Run({"options", "export", "kim", "Font", out});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "qmx-isam: there is no option Font of user kim\n");
}

TEST_F(QmxIsamTool, RefusesBadArgumentsWithTheUsage) {
  Install();
  const std::string form = Write("form.hwp", "x");
  // Each message is the start of what the tool prints, so some are cut short. Template numbers
  // start at 1, which makes 0 as wrong as the trailing letter in 2x.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no command"},
      {{"courts"}, "unknown command \"courts\""},
      {{"courts", "load"}, "\"courts load\" takes FILE"},
      {{"links", "list", "extra"}, "\"links list\" takes no operands"},
      {{"templates", "add", "shared", form, "subject=x"}, "the template set is \"system\" or"},
      {{"templates", "add", "office", form}, "a template needs subject=TEXT"},
      {{"templates", "add", "office", form, "subject=x", "owner=kim"}, "a template has no field"},
      {{"templates", "export", "office", "0", "out"}, "\"0\" is no template number"},
      {{"templates", "remove", "office", "2x"}, "\"2x\" is no template number"},
      {{"--verbose", "install"}, "unknown option --verbose"},
  };
  for (const auto& [args, message] : cases) {
    // Run puts the store option first, so the empty case still has arguments, but no command among
    // them.
    const ToolRun run = Run(args);
    // Status 2 stands for a command line the tool does not accept, and the usage follows the
    // message.
    EXPECT_EQ(run.exit_code, 2) << message;
    EXPECT_EQ(run.err.rfind("qmx-isam: " + message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: qmx-isam"), std::string::npos);
  }
}

TEST_F(QmxIsamTool, ReportsMissingStoresAndFiles) {
  // Run before any install on purpose. A command that reads must report the absent store and not
  // leave a new file behind, which the check on the path confirms.
  const ToolRun no_store = Run({"links", "list"});
  EXPECT_EQ(no_store.exit_code, 1);
  EXPECT_EQ(no_store.err,
            "qmx-isam: there is no store " + Store() + " (\"qmx-isam install\" creates one)\n");
  EXPECT_FALSE(fs::exists(Store()));

  Install();
  const std::string missing = PathOf("missing.tsv").string();
  // A file that cannot be read or written gives status 4, while one that is read but has unusable
  // content, like the empty template below, gives status 3.
  const ToolRun no_file = Run({"addresses", "load", missing});
  EXPECT_EQ(no_file.exit_code, 4);
  EXPECT_EQ(no_file.err, "qmx-isam: cannot read " + missing + "\n");
  const ToolRun empty = Run({"templates", "add", "office", Write("empty.hwp", ""), "subject=x"});
  EXPECT_EQ(empty.exit_code, 3);
  EXPECT_EQ(empty.err, "qmx-isam: " + PathOf("empty.hwp").string() + ": the file is empty\n");
  // The parent folder does not exist, and the export fails instead of making it.
  const std::string unwritable = PathOf("no-folder/courts.tsv").string();
  const ToolRun no_folder = Run({"courts", "export", unwritable});
  EXPECT_EQ(no_folder.exit_code, 4);
  EXPECT_EQ(no_folder.err, "qmx-isam: cannot write " + unwritable + "\n");
}

// A store that an earlier release left readable by others is made private.
TEST_F(QmxIsamTool, InstallKeepsTheStoreForItsOwnAccount) {
  Install();
  // Adds two read bits to the store, so 0600 becomes 0644, which the second install has to undo.
  fs::permissions(Store(), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  Install();
  EXPECT_TRUE(IsPrivate(Store()));
}

TEST_F(QmxIsamTool, HelpListsEveryCommandAndExitStatus) {
  // No install comes before this, so the help must work without a store.
  const ToolRun run = Run({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  for (std::string_view word :
       {"install", "courts load", "prosecutors export", "addresses load", "links list",
        "templates remove", "options export", "Exit status"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

// Without --store the tool works on the store of the installation it is part of.
TEST_F(QmxIsamTool, InstallsIntoTheDataFolderOfItsOwnInstallation) {
  // The tool is copied into a Bin folder with a Data folder beside it, because it finds its
  // default store from its own place. Run from the stage folder, it would work on the store of
  // that installation.
  const fs::path root = PathOf("installation");
  fs::create_directories(root / "Bin");
  fs::create_directories(root / "Data");
  const fs::path tool = root / "Bin" / "qmx-isam";
  fs::copy_file(fs::path(QMX_STAGE_BIN) / "qmx-isam", tool);
  // Calls the program directly, since the fixture's Run would add the store option that this test
  // has to leave out.
  const ToolRun run = test::RunProgram(folder_.Path(), tool.string(), {"install"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(root / "Data" / "ISAM.db"));
}

}  // namespace
// The exports of an earlier office become the source file of a transfer;
// the reference store is not touched.
TEST_F(QmxIsamTool, BuildsATransferSourceFromCsvExports) {
  fs::create_directories(PathOf("csv"));
  // The comma inside the quotes belongs to the name, so the first row has two fields like its
  // header.
  Write("csv/TB_CLIENT.csv", "client_id,cname\r\n7,\"김, 갑동\"\r\n8,을\r\n");
  // A file with just a header still becomes a table and is reported with 0 rows.
  Write("csv/TB_GIIL.csv", "sa_key,gi_date\r\n");
  fs::create_directories(PathOf("soc"));
  const ToolRun run = Run({"source", "import", PathOf("csv").string(), PathOf("soc").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "qmx-isam: TB_CLIENT: 2 rows\nqmx-isam: TB_GIIL: 0 rows\nqmx-isam: wrote " +
                         (PathOf("soc") / "Soc.db").string() + "\n");
  EXPECT_TRUE(IsPrivate(PathOf("soc") / "Soc.db"));
  // Run still passes the store option here, yet the import must not create that file.
  EXPECT_FALSE(fs::exists(Store()));

  // Never over an earlier source; a malformed export names its line.
  EXPECT_EQ(Run({"source", "import", PathOf("csv").string(), PathOf("soc").string()}).exit_code, 3);
  Write("csv/TB_GIIL.csv", "sa_key,gi_date\r\nS1,\"2020\r\n");
  fs::create_directories(PathOf("other"));
  const ToolRun bad = Run({"source", "import", PathOf("csv").string(), PathOf("other").string()});
  EXPECT_EQ(bad.exit_code, 3);
  EXPECT_NE(bad.err.find("TB_GIIL.csv"), std::string::npos) << bad.err;
  // TB_CLIENT is still well formed, but one bad file is enough for no source to be left.
  EXPECT_FALSE(fs::exists(PathOf("other") / "Soc.db"));
}

}  // namespace qmx
