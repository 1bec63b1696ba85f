// Backups of an office's data taken and restored by the administration tool
// as the administrator runs it, against the private MariaDB: what comes back
// must be byte for byte what was backed up, and a backup that is not whole
// must change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "admin/backup_folder.h"
#include "admin/backup_manifest.h"
#include "common/codepage.h"
#include "dsqmx_process.h"
#include "platform/instance_lock.h"
#include "private_mariadb.h"
#include "release/up_file.h"
#include "sql/isam_store.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

namespace fs = std::filesystem;

// Both names are fixed and shared by every test here, so tests of this fixture cannot run side by
// side on one server. The copy is a second restore target, which shows that a backup is not tied
// to the name it was taken from.
constexpr SqlFixed kOfficeDatabase = "backup_office";
constexpr SqlFixed kCopyDatabase = "backup_office_copy";

// Everything a restore puts in place, read back for comparison.
struct OfficeState {
  // Rows by table name. The optional keeps an SQL NULL apart from an empty text, so a restore that
  // mixed up the two would fail the comparison.
  std::map<std::string, std::vector<std::vector<std::optional<std::string>>>> tables;
  std::vector<std::vector<std::optional<std::string>>> routines;
  // File contents by path relative to the user file folder. Only regular files are entered, so an
  // empty directory makes no difference to a comparison.
  std::map<std::string, std::string> user_files;
  std::vector<std::vector<std::optional<std::string>>> store;

  bool operator==(const OfficeState&) const = default;
};

// The byte at index i has the value i, NUL and line ends included, so a text conversion anywhere
// between backup and restore shows. The spoiled backup test relies on the length of 256 when it
// changes the byte at index 100.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

class QmxAdminBackupTest : public ::testing::Test {
 protected:
  // The settings are built from server_ and, through UserFiles(), from folder_, so both must be
  // constructed before installation_. The order of the members at the end of the class provides
  // this, not the order written here.
  QmxAdminBackupTest()
      : server_(LoadPrivateMariaDb()),
        installation_(DsQmxSettings{.server = {{"LocalUser", "root"},
                                               {"LocalPassword", server_.root_password},
                                               {"UserFileFolder", UserFiles().string()}}}) {
    fs::create_hard_link(fs::path(QMX_STAGE_BIN) / "qmx-admin", installation_.Bin() / "qmx-admin");
    root_.Connect({server_.host, server_.port, server_.socket, "root", server_.root_password, ""});
    // Clears what an interrupted run may have left: "create database" has no "if not exists" and
    // would fail on a leftover. A constructor that throws also skips the destructor and its
    // clean-up.
    DropDatabases();
    CreateOfficeDatabase();
    CreateUserFiles();
    CreateReferenceStore();
    CreateUpdateList();
  }

  // The body runs before the members are destroyed, so root_ is still connected here.
  ~QmxAdminBackupTest() override { DropDatabases(); }

  fs::path UserFiles() const { return folder_.Path() / "files"; }
  fs::path Store() const { return installation_.Root() / "Data" / IsamStore::kFileName; }

  void DropDatabases() {
    for (SqlFixed database : {kOfficeDatabase, kCopyDatabase})
      root_.Execute("drop database if exists " + database);
  }

  // Korean texts (code page 949 bytes), every byte value in a BLOB, a
  // stored procedure and a trigger.
  void CreateOfficeDatabase() {
    root_.Execute("create database " + kOfficeDatabase + " character set euckr");
    root_.Execute("use " + kOfficeDatabase);
    root_.Execute(
        "create table tbl_people (id int primary key, name varchar(40), note text, "
        "changes int not null default 0) character set euckr");
    root_.Execute("create table tbl_docs (id int primary key, title varchar(80), body longblob)");
    // The trigger leaves a trace that a test can count: each update sets changes to the old value
    // plus 1. After a restore, one update of row 2 must therefore take it from 0 to 1; a trigger
    // that was lost would leave 0.
    root_.Execute(
        "create trigger people_changes before update on tbl_people for each row "
        "set new.changes = old.changes + 1");
    root_.Execute("create procedure count_people() select count(*) from tbl_people");
    // The second note holds both kinds of quotes and a backslash, which a dump must escape to load
    // again, and the third is NULL, which must not come back as an empty text.
    const std::vector<std::vector<SqlParam>> people = {
        {SqlParam::Integer(1), SqlParam::Text(Ko("김민준")), SqlParam::Text(Ko("서울 서초구"))},
        {SqlParam::Integer(2), SqlParam::Text(Ko("이서연")), SqlParam::Text("it's \"quoted\"\\")},
        {SqlParam::Integer(3), SqlParam::Text(Ko("박지훈")), SqlParam::Null()},
    };
    for (const std::vector<SqlParam>& row : people)
      root_.Execute("insert into tbl_people (id, name, note) values (?, ?, ?)", row);
    const SqlParam doc[] = {SqlParam::Integer(1), SqlParam::Text(Ko("소장 초안")),
                            SqlParam::Bytes(AllBytes())};
    root_.Execute("insert into tbl_docs values (?, ?, ?)", doc);
  }

  // Three files at three depths. Together with the database dump and the reference store they make
  // up the 5 files that the first test expects in the tool's output and in the manifest.
  void CreateUserFiles() {
    fs::create_directories(UserFiles() / "nested" / "deeper");
    test::WriteTextFile(UserFiles() / "a.txt", "first file\n");
    test::WriteTextFile(UserFiles() / "nested" / "c.txt", Ko("의뢰인 메모"));
    test::WriteTextFile(UserFiles() / "nested" / "deeper" / "b.bin", AllBytes());
  }

  void CreateReferenceStore() {
    // The store is a local object, so it is closed when the function returns and the tool does not
    // meet it open in this process.
    IsamStore store(Store(), IsamOpen::kNew);
    store.Execute("create table courts (code integer primary key, name text)");
    const SqlParam court[] = {SqlParam::Integer(100), SqlParam::Text(Ko("서울중앙지방법원"))};
    store.Execute("insert into courts values (?, ?)", court);
  }

  void CreateUpdateList() {
    TUpFile list;
    list.FileName = (installation_.Root() / "Data" / "QMX.SV").string();
    TUpFileItem& item = list.Items.Add();
    // This single entry is what the backup's manifest must later report as "DsQMX=1.2.3".
    item.uFileName = "DsQMX";
    item.uFileVer = "1.2.3";
    list.SaveToFile();
  }

  // Only the tables and routines depend on `database`. The user files and the reference store are
  // read from the same places whichever name is given, so a state of the copy says nothing of its
  // own about them.
  OfficeState State(SqlFixed database = kOfficeDatabase) {
    OfficeState state;
    const SqlParam schema[] = {SqlParam::Text(database.view())};
    for (const auto& row :
         root_
             .Query("select table_name from information_schema.tables where table_schema = ?",
                    schema)
             .rows) {
      // Without an order the server may return the rows in any sequence, and equal tables could
      // compare as different. Every table in the office database therefore needs an id column; one
      // added without it makes this query fail.
      state.tables[*row[0]] =
          root_.Query("select * from " + database + "." + QuoteIdentifier(*row[0]) + " order by id")
              .rows;
    }
    // Procedures and triggers go into one list of name and body. The schema name is bound twice,
    // once for each half of the union.
    state.routines = root_
                         .Query(
                             "select routine_name, routine_definition from "
                             "information_schema.routines where routine_schema = ? union all "
                             "select trigger_name, action_statement from "
                             "information_schema.triggers where trigger_schema = ?",
                             std::vector<SqlParam>{schema[0], schema[0]})
                         .rows;
    // Iterating over a missing folder would throw. With the check, a folder that has gone gives an
    // empty map, which then fails the comparison with a readable difference.
    if (fs::exists(UserFiles())) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(UserFiles())) {
        if (entry.is_regular_file()) {
          state.user_files[entry.path().lexically_relative(UserFiles()).string()] =
              test::ReadTextFile(entry.path());
        }
      }
    }
    IsamStore store(Store(), IsamOpen::kExisting);
    state.store = store.Query("select code, name from courts order by code").rows;
    return state;
  }

  // Every part of the office's data changed after the backup.
  void ChangeEverything() {
    // The changes run in each direction: content altered, rows, a table, a procedure and a file
    // removed, and a file added. The added new.txt matters because a restore that only copied
    // files over the old ones would leave it behind and still look right elsewhere.
    root_.Execute("use " + kOfficeDatabase);
    root_.Execute("update tbl_people set name = 'x' where id = 1");
    root_.Execute("delete from tbl_people where id = 3");
    root_.Execute("drop table tbl_docs");
    root_.Execute("drop procedure count_people");
    test::WriteTextFile(UserFiles() / "a.txt", "changed\n");
    test::WriteTextFile(UserFiles() / "nested" / "new.txt", "added later\n");
    fs::remove(UserFiles() / "nested" / "deeper" / "b.bin");
    IsamStore store(Store(), IsamOpen::kExisting);
    store.Execute("delete from courts");
  }

  test::ToolRun Admin(std::vector<std::string> args, SqlFixed database = kOfficeDatabase) const {
    // The option goes in front of the command, so callers pass just the command and its own
    // arguments.
    args.insert(args.begin(), {"--office-db", std::string(database.view())});
    return test::RunProgram(folder_.Path(), (installation_.Bin() / "qmx-admin").string(), args, "",
                            installation_.Environment());
  }

  // The installation's environment with its settings file's [Server] section
  // beginning with `lines`.
  std::vector<std::pair<std::string, std::string>> EnvironmentWith(const std::string& lines) const {
    // Works on a copy: the settings file named by TARVO_REGISTRY is read, `lines` go in directly
    // after the 9 characters of "[Server]\n", and the variable is pointed at the new file. The
    // installation's own file stays as it was. Lines put first precede the installation's value
    // for the same key, and the tests that give UserFileFolder or LocalPassword count on the
    // earlier one being used. Without a [Server] line, replace throws std::out_of_range. Each call
    // overwrites nightly.ini, so an environment from an earlier call sees the newer settings.
    std::vector<std::pair<std::string, std::string>> environment = installation_.Environment();
    for (auto& [name, value] : environment) {
      if (name != "TARVO_REGISTRY") continue;
      std::string text = test::ReadTextFile(value);
      text.replace(text.find("[Server]\n"), 9, "[Server]\n" + lines);
      value = (folder_.Path() / "nightly.ini").string();
      test::WriteTextFile(value, text);
    }
    return environment;
  }

  // The command takes no folder: where the backup goes and how many are kept come from the
  // settings alone, which is why each call passes its own lines.
  test::ToolRun NightlyBackup(const std::string& setting_lines) const {
    return test::RunProgram(folder_.Path(), (installation_.Bin() / "qmx-admin").string(),
                            {"--office-db", std::string(kOfficeDatabase.view()), "backup-nightly"},
                            "", EnvironmentWith(setting_lines));
  }

  // A backup in a folder whose name holds a space and Korean letters.
  fs::path Backup() {
    const fs::path folder = folder_.Path() / "백업 1";
    const test::ToolRun run = Admin({"backup", folder.string()});
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns a
    // path. After a failure here the calling test goes on with a folder that may be missing.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return folder;
  }

  // The order of declaration is the order of construction: installation_ takes its settings from
  // folder_ and server_ and must stay below both.
  test::TempFolder folder_;
  PrivateMariaDb server_;
  DsQmxInstallation installation_;
  MySqlSession root_;
};

TEST_F(QmxAdminBackupTest, ARestoreBringsBackTheDatabaseTheUserFilesAndTheStore) {
  const OfficeState before = State();
  // Two empty states would compare as equal. These sizes, three people and one procedure plus one
  // trigger, prove that State really read something before it serves as the reference.
  ASSERT_EQ(before.tables.at("tbl_people").size(), 3u);
  ASSERT_EQ(before.routines.size(), 2u);

  const fs::path backup = folder_.Path() / "백업 1";
  const test::ToolRun run = Admin({"backup", backup.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("5 files"), std::string::npos) << run.out;
  // The backup holds the office's whole data, so the folder must be open to its owner alone, and
  // each listed file readable and writable by the owner alone.
  EXPECT_EQ(fs::status(backup).permissions(), fs::perms::owner_all);
  const BackupManifest manifest =
      ParseBackupManifest(test::ReadTextFile(backup / kBackupManifestName));
  EXPECT_EQ(manifest.office_database, kOfficeDatabase.view());
  EXPECT_EQ(manifest.versions, "DsQMX=1.2.3");
  EXPECT_EQ(manifest.entries.size(), 5u);
  for (const BackupEntry& entry : manifest.entries) {
    EXPECT_EQ(fs::status(backup / entry.path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << entry.path;
  }

  // Into a database of another name on the same server, beside the original.
  const test::ToolRun copy = Admin({"restore", backup.string(), "--yes"}, kCopyDatabase);
  ASSERT_EQ(copy.exit_code, 0) << copy.err;
  const OfficeState copied = State(kCopyDatabase);
  EXPECT_EQ(copied.tables, before.tables);
  EXPECT_EQ(copied.routines, before.routines);

  ChangeEverything();
  // Proves that the changes took hold; otherwise the comparison after the restore would pass even
  // if the restore did nothing.
  ASSERT_NE(State(), before);
  const test::ToolRun restore = Admin({"restore", backup.string(), "--yes"});
  ASSERT_EQ(restore.exit_code, 0) << restore.err;
  EXPECT_EQ(State(), before);
  // The triggers work again, not only their text.
  root_.Execute("update " + kOfficeDatabase + ".tbl_people set note = 'n' where id = 2");
  EXPECT_EQ(
      root_.Query("select changes from " + kOfficeDatabase + ".tbl_people where id = 2").rows[0][0],
      "1");
}

// One case of a backup that must not be restored: how it is spoiled and a
// word of the message that says why.
struct SpoiledBackup {
  std::string name;
  std::function<void(const fs::path&)> spoil;
  std::string message;
};

// A folder of the test's own that goes when the test ends.
struct RemovedAtEnd {
  fs::path path;
  // Runs also when a failed ASSERT leaves the test early, so the folder does not remain in the
  // server's data directory and block the drop of the database.
  ~RemovedAtEnd() { fs::remove_all(path); }
};

// By default the user files lie in the database's own folder of the
// server's data directory, a folder the server cannot remove while they are
// in it: a restore must bring the office back all the same.
TEST_F(QmxAdminBackupTest, ARestoreWorksWithTheUserFilesInTheDatabaseFolder) {
  // The test writes into the server's data directory itself, so the server must run on this
  // machine and its files must be writable for the user running the tests.
  const fs::path data_folder = root_.Query("select @@datadir").rows.at(0).at(0).value();
  const fs::path inside = data_folder / std::string(kOfficeDatabase.view()) / "UserFile";
  fs::create_directory(inside);
  // Gone before the fixture drops the database.
  const RemovedAtEnd remove_inside{inside};
  test::WriteTextFile(inside / "memo.txt", Ko("의뢰인 메모"));
  const auto environment = EnvironmentWith("UserFileFolder=" + inside.string() + "\n");
  // The fixture's Admin would use the installation's plain settings and so the other user file
  // folder; this one passes the changed environment to both the backup and the restore.
  const auto admin = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--office-db", std::string(kOfficeDatabase.view())});
    return test::RunProgram(folder_.Path(), (installation_.Bin() / "qmx-admin").string(), args, "",
                            environment);
  };
  const OfficeState before = State();
  const fs::path backup = folder_.Path() / "inside";
  const test::ToolRun run = admin({"backup", backup.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  ChangeEverything();
  test::WriteTextFile(inside / "memo.txt", "changed");
  test::WriteTextFile(inside / "added.txt", "added later");
  const test::ToolRun restore = admin({"restore", backup.string(), "--yes"});
  ASSERT_EQ(restore.exit_code, 0) << restore.err;
  const OfficeState after = State();
  // The whole states are not compared: State reads the user files in the fixture's folder, which
  // ChangeEverything altered and which these settings no longer name. The files that this backup
  // covers are checked one by one below.
  EXPECT_EQ(after.tables, before.tables);
  EXPECT_EQ(after.routines, before.routines);
  EXPECT_EQ(test::ReadTextFile(inside / "memo.txt"), Ko("의뢰인 메모"));
  EXPECT_FALSE(fs::exists(inside / "added.txt"));
}

TEST_F(QmxAdminBackupTest, ARestoreOfASpoiledBackupIsRefusedAndChangesNothing) {
  const fs::path backup = Backup();
  // The office must differ from the backup before the attempts. If it still matched, a restore
  // that wrongly went ahead would put back the same data and the last comparison would not notice.
  ChangeEverything();
  const OfficeState changed = State();
  const auto manifest_text = [&](const fs::path& folder) {
    return test::ReadTextFile(folder / kBackupManifestName);
  };
  const std::vector<SpoiledBackup> cases = {
      {"a byte changed",
       [](const fs::path& folder) {
         std::string bytes = test::ReadTextFile(folder / "UserFile/nested/deeper/b.bin");
         // Flips the lowest bit, turning byte 100 into 101. The file keeps its 256 bytes, so a
         // check of sizes alone would let it through; the shortened dump is the case for sizes.
         bytes[100] = static_cast<char>(bytes[100] ^ 1);
         test::WriteTextFile(folder / "UserFile/nested/deeper/b.bin", bytes);
       },
       "changed since the backup"},
      {"the dump cut short",
       [](const fs::path& folder) { fs::resize_file(folder / "database.sql", 100); },
       "database.sql has 100 bytes"},
      {"a file missing", [](const fs::path& folder) { fs::remove(folder / "ISAM.db"); },
       "lacks ISAM.db"},
      {"a file added",
       [](const fs::path& folder) { test::WriteTextFile(folder / "UserFile/extra.txt", "x"); },
       "did not list"},
      {"a link in place of a file",
       [](const fs::path& folder) {
         // The old file goes first because create_symlink fails on a name in use. The link's
         // target exists, so the refusal must come from its being a link and not from a missing
         // file.
         fs::remove(folder / "UserFile/a.txt");
         fs::create_symlink("/etc/passwd", folder / "UserFile/a.txt");
       },
       "link"},
      {"no manifest", [](const fs::path& folder) { fs::remove(folder / kBackupManifestName); },
       "not a finished backup"},
      {"a foreign manifest",
       [&](const fs::path& folder) {
         test::WriteTextFile(folder / kBackupManifestName,
                             "OTHER-BACKUP 1\n" + manifest_text(folder));
       },
       "not a backup of qmx-admin"},
      {"a path leaving the folder",
       [&](const fs::path& folder) {
         // The path starts with the expected folder name, but its first ".." only returns to the
         // backup folder and the second leaves it, so looking at the beginning of the path is not
         // enough to catch it.
         test::WriteTextFile(
             folder / kBackupManifestName,
             manifest_text(folder) + std::string(64, '0') + " 1 UserFile/../../x\n");
       },
       "outside the backup folder"},
  };
  for (const SpoiledBackup& spoiled : cases) {
    const fs::path copy = folder_.Path() / "spoiled";
    // Every case starts from a fresh copy of the good backup, so one case's damage cannot cause
    // the next one's refusal. In the first round there is nothing to remove, which remove_all
    // accepts.
    fs::remove_all(copy);
    fs::copy(backup, copy, fs::copy_options::recursive);
    spoiled.spoil(copy);
    const test::ToolRun run = Admin({"restore", copy.string(), "--yes"});
    EXPECT_EQ(run.exit_code, 1) << spoiled.name;
    EXPECT_NE(run.err.find(spoiled.message), std::string::npos) << spoiled.name << ": " << run.err;
  }
  // Checked once, after all the attempts: a difference here means that at least one of them
  // changed something, without saying which.
  EXPECT_EQ(State(), changed);
}

TEST_F(QmxAdminBackupTest, ARestoreNeedsConsentAStoppedDatabaseServerAndAPathTheClientReads) {
  const fs::path backup = Backup();
  ChangeEverything();
  const OfficeState changed = State();

  const test::ToolRun unconfirmed = Admin({"restore", backup.string()});
  EXPECT_EQ(unconfirmed.exit_code, 1);
  EXPECT_NE(unconfirmed.err.find("--yes"), std::string::npos) << unconfirmed.err;

  {
    // DsQMX's own lock, as a running DsQMX holds it.
    const std::unique_ptr<platform::InstanceLock> running =
        platform::InstanceLock::TryAcquire("DsQMX");
    // Without the lock the next restore would go ahead and the check would prove nothing. The lock
    // is released at the end of this block, so the restore after it is refused for its path and
    // not for a running DsQMX.
    ASSERT_NE(running, nullptr);
    const test::ToolRun refused = Admin({"restore", backup.string(), "--yes"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("DsQMX is running"), std::string::npos) << refused.err;
  }

  // The client would read the quote as part of its command.
  const fs::path quoted = folder_.Path() / "it's";
  // The backup is moved, not altered: its contents are still whole, which leaves the quote in the
  // path as the reason for the refusal.
  fs::rename(backup, quoted);
  const test::ToolRun unloadable = Admin({"restore", quoted.string(), "--yes"});
  EXPECT_EQ(unloadable.exit_code, 1);
  EXPECT_NE(unloadable.err.find("cannot load a dump"), std::string::npos) << unloadable.err;
  EXPECT_EQ(State(), changed);
}

TEST_F(QmxAdminBackupTest, ABackupGoesOnlyIntoANewFolder) {
  const fs::path existing = folder_.Path() / "existing";
  fs::create_directory(existing);
  test::WriteTextFile(existing / "keep.txt", "mine");
  const test::ToolRun run = Admin({"backup", existing.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("exists already"), std::string::npos) << run.err;
  // The count shows that nothing was added beside the file, and the next check that the file
  // itself was not overwritten.
  EXPECT_EQ(std::distance(fs::directory_iterator(existing), fs::directory_iterator()), 1);
  EXPECT_EQ(test::ReadTextFile(existing / "keep.txt"), "mine");
}

TEST_F(QmxAdminBackupTest, ABackupOfADatabaseItCannotReachWritesNothing) {
  const fs::path wrong_password = folder_.Path() / "wrong.ini";
  test::WriteTextFile(wrong_password,
                      "[Server]\nMySqlHost=localhost\nMySqlSocket=" + server_.socket +
                          "\nLocalUser=root\nLocalPassword=wrong\n");
  struct Case {
    SqlFixed database;
    std::vector<std::pair<std::string, std::string>> environment;
    int exit_code;
  };
  // The two failures have different exit codes: 1 when the login works but the database does not
  // exist, 3 when the server refuses the login. Both cases use the same target folder, which works
  // only because neither may create it.
  const std::vector<Case> cases = {
      {"no_such_office", installation_.Environment(), 1},
      {kOfficeDatabase, {{"TARVO_REGISTRY", wrong_password.string()}}, 3},
  };
  const fs::path folder = folder_.Path() / "new";
  for (const Case& tried : cases) {
    const test::ToolRun run = test::RunProgram(
        folder_.Path(), (installation_.Bin() / "qmx-admin").string(),
        {"--office-db", std::string(tried.database.view()), "backup", folder.string()}, "",
        tried.environment);
    EXPECT_EQ(run.exit_code, tried.exit_code) << run.err;
    EXPECT_FALSE(fs::exists(folder));
  }
}

// Lists the direct entries by name and does not look inside them, so a comparison of two results
// shows folders added or removed but not changed contents.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Two finished nightly backups of earlier nights, one cut short, and a
// folder of the administrator's own, beside which a new night's backup goes.
fs::path NightlyFolder(const fs::path& finished_backup, const fs::path& parent) {
  const fs::path nightly = parent / "nightly";
  fs::create_directory(nightly);
  for (const char* night : {"2020-01-01-023000", "2020-01-02-023000"})
    fs::copy(finished_backup, nightly / night, fs::copy_options::recursive);
  // This folder has a dump but no manifest, which is what marks a backup as unfinished. Its date
  // is later than those of the finished ones, so age alone would not single it out for removal.
  fs::create_directory(nightly / "2020-01-03-023000");
  test::WriteTextFile(nightly / "2020-01-03-023000" / "database.sql", "-- cut short");
  fs::create_directory(nightly / "keep-me");
  return nightly;
}

TEST_F(QmxAdminBackupTest, TheNightlyBackupKeepsTheLastOnesAndTouchesNothingElse) {
  const fs::path nightly = NightlyFolder(Backup(), folder_.Path());
  // With 2 to keep, tonight's backup and that of 2020-01-02 stay, and 2020-01-01 goes as too old.
  // The unfinished 2020-01-03 goes as well and does not take one of the two places.
  const test::ToolRun run = NightlyBackup("BackupFolder=" + nightly.string() + "\nBackupsKept=2\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  std::set<std::string> names = Names(nightly);
  // erase both checks and narrows down: a result of 1 proves that the folder survived, and what is
  // left in the set at the end can only be tonight's backup.
  EXPECT_EQ(names.erase("2020-01-02-023000"), 1u);
  EXPECT_EQ(names.erase("keep-me"), 1u);
  ASSERT_EQ(names.size(), 1u) << run.out;
  const std::string tonight = *names.begin();
  EXPECT_TRUE(IsNightlyBackupName(tonight));
  // The parts of a name have fixed widths and run from year to second, so comparing the texts
  // compares the times.
  EXPECT_GT(tonight, "2020-01-02-023000");
  EXPECT_NO_THROW(VerifyBackupFolder(nightly / tonight));
  // The mask drops the set-id and sticky bits, which a new folder can inherit from its parent, and
  // leaves the access rights to compare.
  EXPECT_EQ(fs::status(nightly / tonight).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_NE(run.out.find("2020-01-01-023000 (older than the last 2)"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2020-01-03-023000 (unfinished)"), std::string::npos) << run.out;
}

TEST_F(QmxAdminBackupTest, AFailedNightlyBackupLeavesTheFolderAsItWas) {
  const fs::path nightly = NightlyFolder(Backup(), folder_.Path());
  const std::set<std::string> before = Names(nightly);
  struct Case {
    std::string setting_lines;
    int exit_code;
  };
  // The second case keeps just 1 backup, so a clean-up that ran despite the failed login would
  // remove finished backups and show in the names. The unfinished folder must stay too: old
  // backups may go only once a new one is complete.
  const std::vector<Case> cases = {
      {"", 1},  // no BackupFolder
      {"BackupFolder=" + nightly.string() + "\nBackupsKept=1\nLocalPassword=wrong\n", 3},
  };
  for (const Case& tried : cases) {
    const test::ToolRun run = NightlyBackup(tried.setting_lines);
    EXPECT_EQ(run.exit_code, tried.exit_code) << run.err;
    EXPECT_EQ(Names(nightly), before) << tried.setting_lines;
  }
}

}  // namespace
}  // namespace qmx::testing
