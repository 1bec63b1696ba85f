/*
 * Checks the settings kept in an ini-style file, from the raw store up to the typed views on it.
 * The store reads and rewrites single lines; the text rules turn values into integers, booleans
 * and lists; TrecClass and ServerSettings add defaults, ranges and caching on top. Each test that
 * touches the store sets up its own ScopedSettingsFile first, and the code under test finds that
 * file without being handed its path. Several tests rewrite the file between two calls to show
 * whether a value is cached or read afresh.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/codepage.h"
#include "common/rec_class.h"
#include "common/scrambler.h"
#include "common/server_settings.h"
#include "common/settings_store.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::ScopedSettingsFile;

TEST(SettingsStore, ReadsSectionValuesIgnoringNameCase) {
  ScopedSettingsFile file;
  // Mixes line endings, blanks inside brackets, both comment marks, a repeated name and a repeated
  // section, so that one file covers the reading rules.
  file.Write(
      "; written by hand\r\n"
      "[QMB]\r\n"
      "LocalDB=-1\r\n"
      "  recClassID = 41 42 \r\n"
      "[ common ]\n"
      "# comment=ignored\n"
      "dsport=7000\n"
      "SvQMXpc=\n"
      "SvQMXpc=second\n"
      "Name=" +
      Ko("사무소") +
      "\n"
      "[QMB]\n"
      "Extra=more\n");
  struct Case {
    std::string name;
    std::string_view subkey;
    std::string value;
  };
  // A name missing from its section, a commented-out line and an unknown section read as empty
  // text, the same as a name with an empty value.
  const Case cases[] = {
      {"localdb", kQmbSubkey, "-1"},
      {"RECCLASSID", kQmbSubkey, " 41 42 "},  // the name is trimmed, the value kept as it is
      {"DsPort", kCommonSubkey, "7000"},
      {"SvQMXpc", kCommonSubkey, ""},  // the first line counts, even when empty
      {"Name", kCommonSubkey, Ko("사무소")},
      {"Extra", kQmbSubkey, "more"},  // a repeated section continues the first
      {"DsPort", kQmbSubkey, ""},
      {"comment", kCommonSubkey, ""},
      {"LocalDB", "\\Other", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSetting(c.name, c.subkey), c.value) << c.name << " in " << c.subkey;
  }
}

TEST(SettingsStore, AbsentStoreReadsEmptyAndFirstWriteCreatesFolderAndPrivateFile) {
  // Neither the folder nor the file exists yet. Reading must cope with that, and the first write
  // makes the one missing folder level.
  ScopedSettingsFile file("tarvo/registry.ini");
  EXPECT_EQ(ReadSetting("DsPort", kCommonSubkey), "");
  EXPECT_TRUE(ReadSettingsSection(kServerSection).Empty());

  WriteSetting("SvQMXpc", "office-pc", kCommonSubkey);
  EXPECT_EQ(file.Read(), "[Common]\nSvQMXpc=office-pc\n");
  // The file can hold passwords, so only its owner may read or write it.
  EXPECT_EQ(fs::status(file.Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadSetting("svqmxPC", kCommonSubkey), "office-pc");
}

TEST(SettingsStore, WriteKeepsEveryOtherLineAndLeavesNoTemporaryFile) {
  ScopedSettingsFile file;
  file.Write(
      "; settings\n"
      "[QMB]\n"
      "localdb=0\n"
      "recClassID=ABCD\n"
      "\n"
      "[Server]\n"
      "LocalPassword=p w\n");
  // Widens the permissions so that the check after the writes can show them narrowed again.
  fs::permissions(file.Path(), fs::perms::all);

  WriteSetting("LocalDB", "-1", kQmbSubkey);           // replaced in place
  WriteSetting("Added", Ko("값"), kQmbSubkey);         // after the section's last line
  WriteSetting("SvQMXgp", "10.0.0.5", kCommonSubkey);  // a new section at the end

  EXPECT_EQ(file.Read(),
            "; settings\n"
            "[QMB]\n"
            "LocalDB=-1\n"
            "recClassID=ABCD\n"
            "Added=" +
                Ko("값") +
                "\n"
                "\n"
                "[Server]\n"
                "LocalPassword=p w\n"
                "\n"
                "[Common]\n"
                "SvQMXgp=10.0.0.5\n");
  // Rewriting also takes back permissions that were too wide.
  EXPECT_EQ(fs::status(file.Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A single entry in the folder means that the rewriting left no helper file beside the store.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(file.Path().parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST(SettingsStore, WriteWithoutAPlaceForTheStoreIsSkippedSilently) {
  // Two folder levels are missing here, against one in the test that creates the folder. The write
  // is dropped without an error, and not even the outer level is made.
  ScopedSettingsFile file("missing/deeper/registry.ini");
  EXPECT_NO_THROW(WriteSetting("LocalDB", "-1", kQmbSubkey));
  EXPECT_FALSE(fs::exists(file.Path().parent_path()));
  EXPECT_EQ(ReadSetting("LocalDB", kQmbSubkey), "");
}

TEST(SettingsStore, StoreThatCannotBeReadAsAFileIsAnError) {
  ScopedSettingsFile file;
  // A folder standing at the store's path exists but cannot be read as a file. That is an error,
  // unlike an absent store, which reads as empty.
  fs::create_directory(file.Path());
  EXPECT_THROW(ReadSetting("DsPort", kCommonSubkey), SettingsError);
  EXPECT_THROW(WriteSetting("DsPort", "1", kCommonSubkey), SettingsError);

  fs::remove(file.Path());
  // The lines at the start are well formed, but the file comes to 1,048,576 semicolons plus 18
  // bytes. Its size alone makes the read fail, rather than giving a value from a part of it.
  file.Write("[Common]\nDsPort=1\n" + std::string(1 << 20, ';'));
  EXPECT_THROW(ReadSetting("DsPort", kCommonSubkey), SettingsError);
}

TEST(SettingsStore, RefusesNamesAndValuesThatWouldForgeOtherLines) {
  ScopedSettingsFile file;
  file.Write("[Common]\nSvQMXwp=1.2.3.4\n");
  // A line break in a value would start a line of its own, in the first case a whole [QMB] section
  // with LocalDB switched on. A name that holds "=", looks like a section header or is empty could
  // not be read back as the same name.
  const std::pair<std::string, std::string> refused[] = {
      {"SvQMXwp", "5.6.7.8\n[QMB]\nLocalDB=-1"},
      {"SvQMXwp", "5.6.7.8\rx"},
      {"Bad=Name", "1"},
      {"[QMB]", "1"},
      {"", "1"},
  };
  for (const auto& [name, value] : refused) {
    EXPECT_THROW(WriteSetting(name, value, kCommonSubkey), SettingsError) << name;
  }
  // A refused write leaves the file byte for byte as it was.
  EXPECT_EQ(file.Read(), "[Common]\nSvQMXwp=1.2.3.4\n");
}

TEST(SettingsText, IntegerBooleanAndListRules) {
  // The whole text must be a number that fits 64 bits. A leading blank or a trailing letter gives
  // no value rather than a partial one.
  const std::pair<std::string, std::optional<int64_t>> integers[] = {
      {"6719", 6719},        {"-12", -12},
      {"abc", std::nullopt}, {"", std::nullopt},
      {"12a", std::nullopt}, {" 12", std::nullopt},
      {"-", std::nullopt},   {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, value] : integers) EXPECT_EQ(ParseIntegerText(text), value) << text;

  // A whole number other than zero counts as true, even one too long for 64 bits, so this rule
  // cannot rest on ParseIntegerText, which gives no value for it. Of the words, only "true"
  // counts, in either case; "yes" is false.
  for (const char* text : {"TRUE", "true", "-1", "1", "5", "0010", "99999999999999999999"}) {
    EXPECT_TRUE(ParseBooleanText(text)) << text;
  }
  for (const char* text : {"0", "-0", "false", "False", "no", "", "yes", "1x", "-"}) {
    EXPECT_FALSE(ParseBooleanText(text)) << text;
  }
  // True is written as -1, which ParseBooleanText reads back as true.
  EXPECT_EQ(BooleanText(true), "-1");
  EXPECT_EQ(BooleanText(false), "0");
  // Empty items are dropped, so stray commas at the ends or in the middle do no harm.
  EXPECT_EQ(SplitList(",mariadbd,,mysqld,", ','), (std::vector<std::string>{"mariadbd", "mysqld"}));
}

TEST(TrecClass, PortsAreReadOnEveryCallWithTheirDefaults) {
  ScopedSettingsFile file;
  TrecClass rec;
  EXPECT_EQ(rec.DbServerPort(), 6719);
  EXPECT_EQ(rec.MessageServerPort(), 6711);
  // A port must lie within 1 to 65535. Text, zero, negative numbers and 70000 fall back to the
  // default instead of being cut to 16 bits.
  const std::pair<std::string, int> cases[] = {
      {"7000", 7000}, {"abc", 6719}, {"", 6719}, {"0", 6719}, {"70000", 6719}, {"-5", 6719},
  };
  for (const auto& [text, port] : cases) {
    file.Write("[Common]\nDsPort=" + text + "\nSvPort=" + text + "\n");
    EXPECT_EQ(rec.DbServerPort(), port) << text;
    // Both ports get the same text but have different defaults. Where the first falls back to
    // 6719, the second is expected to fall back to 6711.
    EXPECT_EQ(rec.MessageServerPort(), port == 6719 ? 6711 : port) << text;
  }
}

TEST(TrecClass, LocalDbFollowsTheBooleanTextAndIsWrittenAsMinusOneOrZero) {
  ScopedSettingsFile file;
  TrecClass rec;
  EXPECT_FALSE(rec.IsLocalDb());
  rec.SetLocalDb(true);
  EXPECT_EQ(file.Read(), "[QMB]\nLocalDB=-1\n");
  EXPECT_TRUE(rec.IsLocalDb());
  file.Write("[QMB]\nLocalDB=TRUE\n");  // not cached: read again
  EXPECT_TRUE(rec.IsLocalDb());
  rec.SetLocalDb(false);
  EXPECT_EQ(file.Read(), "[QMB]\nLocalDB=0\n");
  EXPECT_FALSE(rec.IsLocalDb());
}

TEST(TrecClass, PublishedValuesAreCachedAndOnlyChangesAreWritten) {
  ScopedSettingsFile file;
  file.Write("[Common]\nSvQMXgp=10.0.0.5\n");
  TrecClass rec;
  EXPECT_EQ(rec.PublishedLan(), "10.0.0.5");

  // Changes the file behind the object's back. The cached value still answers, which is what
  // separates the published values from the ports and LocalDB.
  file.Write("[Common]\nSvQMXgp=changed outside\n");
  EXPECT_EQ(rec.PublishedLan(), "10.0.0.5");
  rec.SetPublishedLan("10.0.0.5");  // equal to the cache: the store is not touched
  EXPECT_EQ(file.Read(), "[Common]\nSvQMXgp=changed outside\n");
  // This differs from the cache, so it is written, replacing the outside change in the file.
  rec.SetPublishedLan("10.0.0.9");
  EXPECT_EQ(file.Read(), "[Common]\nSvQMXgp=10.0.0.9\n");
  EXPECT_EQ(rec.PublishedLan(), "10.0.0.9");

  // An empty value is not cached.
  EXPECT_EQ(rec.PublishedWan(), "");
  file.Write("[Common]\nSvQMXwp=203.0.113.7\n");
  EXPECT_EQ(rec.PublishedWan(), "203.0.113.7");
}

TEST(TrecClass, WithoutCommonSectionReadsDefaultAndFirstSetCreatesIt) {
  ScopedSettingsFile file;
  file.Write("[QMB]\nLocalDB=1\n");
  TrecClass rec;
  EXPECT_EQ(rec.DbServerPort(), 6719);
  EXPECT_EQ(rec.PublishedPc(), "");
  EXPECT_EQ(rec.PublishedLan(), "");
  EXPECT_EQ(rec.PublishedWan(), "");
  rec.SetPublishedPc("SERVER-1");
  // The new section goes after the existing text with a blank line between, and QMB stays
  // untouched.
  EXPECT_EQ(file.Read(), "[QMB]\nLocalDB=1\n\n[Common]\nSvQMXpc=SERVER-1\n");
  EXPECT_EQ(rec.PublishedPc(), "SERVER-1");
}

TEST(TrecClass, CustomerNumberIsUnscrambledUpperCasedAndCachedOnceFound) {
  ScopedSettingsFile file;
  // "갵" is 81 61 in code page 949: its second byte must not be upper-cased.
  const std::string plain = "qmx-" + Ko("갵") + "7";
  // The constants given here equal the built-in defaults. The file sets no others, so
  // CustomerNumber un-scrambles with the same pair.
  const std::string stored = ScrambleText(plain, 7777, {52845, 22719});
  TrecClass rec;
  EXPECT_EQ(rec.CustomerNumber(), "");

  file.Write("[QMB]\nrecClassID=" + stored + "\n");
  EXPECT_EQ(rec.CustomerNumber(), "");  // no key set: nothing to un-scramble with
  // ZZ41 is not hex. With a key present this would raise in the scrambler, but CustomerNumber
  // answers with empty text. That failure is not cached either, since the next good value is
  // found.
  file.Write("[QMB]\nrecClassID=ZZ41\n[Server]\nCustomerKey=7777\n");
  EXPECT_EQ(rec.CustomerNumber(), "");

  file.Write("[QMB]\nrecClassID=" + stored + "\n[Server]\nCustomerKey=7777\n");
  EXPECT_EQ(rec.CustomerNumber(), "QMX-" + Ko("갵") + "7");
  // The stored text now stands for something else, yet the number found before is returned: once
  // found, it is not read again.
  file.Write("[QMB]\nrecClassID=00\n[Server]\nCustomerKey=7777\n");
  EXPECT_EQ(rec.CustomerNumber(), "QMX-" + Ko("갵") + "7");
}

TEST(TrecClass, SetCustomerNumberWritesWhatCustomerNumberReads) {
  ScopedSettingsFile file;
  TrecClass rec;
  // Without a key the setter raises before it writes anything, while the getter in the same state
  // only returns empty text.
  EXPECT_THROW(rec.SetCustomerNumber("1001"), ScrambleError);  // no key to scramble with
  EXPECT_EQ(file.Read(), "");

  // Only the multiplier is set, so the addend keeps its default of 22719. The stored text must
  // show that pair.
  file.Write("[Server]\nCustomerKey=7777\nScrambleMultiplier=1234\n");
  rec.SetCustomerNumber("qmx-1001");
  // The number is stored as given, in lower case; the capitals appear when CustomerNumber returns
  // it.
  EXPECT_EQ(ReadSetting("recClassID", kQmbSubkey), ScrambleText("qmx-1001", 7777, {1234, 22719}));
  EXPECT_EQ(rec.CustomerNumber(), "QMX-1001");
  rec.SetCustomerNumber("2002");  // a new number replaces the cached one
  EXPECT_EQ(rec.CustomerNumber(), "2002");
}

TEST(ServerSettings, DefaultsWhenAbsent) {
  ScopedSettingsFile file;
  // With no file at all, loading still succeeds and each field has a usable default. The two keys
  // stay unset rather than zero, because 0 is itself a valid key.
  ServerSettings settings = LoadServerSettings();
  EXPECT_EQ(settings.mysql_host, "LocalHost");
  EXPECT_EQ(settings.mysql_port, 3306);
  EXPECT_EQ(settings.mysql_process, (std::vector<std::string>{"mariadbd", "mysqld"}));
  EXPECT_EQ(settings.local_user, "opQMB");
  EXPECT_EQ(settings.central_user, "ovrkq");
  EXPECT_EQ(settings.central_port, 3306);
  EXPECT_EQ(settings.local_password, "");
  EXPECT_EQ(settings.scramble_multiplier, 52845);
  EXPECT_EQ(settings.scramble_addend, 22719);
  EXPECT_EQ(settings.scramble_default_key, std::nullopt);
  EXPECT_EQ(settings.customer_key, std::nullopt);
  EXPECT_EQ(settings.dispatch_pause_ms, 0);
  EXPECT_EQ(settings.send_timeout_seconds, 60);
  EXPECT_EQ(settings.max_connections, 1024);
  EXPECT_EQ(settings.max_connections_per_address, 64);
  EXPECT_EQ(settings.idle_timeout_seconds, 600);
  EXPECT_EQ(settings.line_timeout_seconds, 120);
  EXPECT_EQ(settings.line_memory_mb, 64);
}

TEST(ServerSettings, ValuesAreReadAndMalformedOnesFallBack) {
  ScopedSettingsFile file;
  // Good and bad values stand side by side to show that each is judged by itself: a bad one falls
  // back to its own default and does not spoil its neighbours. 70000 does not fit the 16-bit
  // multiplier, while 65535 is the greatest key that fits. An addend of 0 is valid and must not be
  // taken for a missing one. CustomerKey=-1 is refused, although an office code of -1 wraps to
  // 65535.
  file.Write(
      "[Server]\n"
      "MySqlHost=db.office\n"
      "MySqlPort=abc\n"
      "CentralPort=3307\n"
      "CentralSocket=/run/central.sock\n"
      "MySqlProcess=,mysqld,,\n"
      "LocalPassword=" +
      Ko("비밀") +
      " 1\n"
      "ScrambleMultiplier=70000\n"
      "ScrambleAddend=0\n"
      "ScrambleDefaultKey=65535\n"
      "CustomerKey=-1\n"
      "DispatchPauseMs=-3\n"
      "SendTimeoutSeconds=0\n"
      "MaxConnections=3000\n"
      "MaxConnectionsPerAddress=0\n"
      "IdleTimeoutSeconds=86400\n"
      "LineTimeoutSeconds=86401\n"
      "LineMemoryMB=4096\n");
  ServerSettings settings = LoadServerSettings();
  EXPECT_EQ(settings.mysql_host, "db.office");
  EXPECT_EQ(settings.mysql_port, 3306);
  EXPECT_EQ(settings.central_port, 3307);
  EXPECT_EQ(settings.central_socket, "/run/central.sock");
  EXPECT_EQ(settings.mysql_process, std::vector<std::string>{"mysqld"});
  // The blank inside the password is kept, as are its code page bytes.
  EXPECT_EQ(settings.local_password, Ko("비밀") + " 1");
  EXPECT_EQ(settings.scramble_multiplier, 52845);
  EXPECT_EQ(settings.scramble_addend, 0);
  EXPECT_EQ(settings.scramble_default_key, 65535);
  EXPECT_EQ(settings.customer_key, std::nullopt);
  EXPECT_EQ(settings.dispatch_pause_ms, 0);
  EXPECT_EQ(settings.send_timeout_seconds, 60);  // below its least value, 1
  EXPECT_EQ(settings.max_connections, 3000);
  EXPECT_EQ(settings.max_connections_per_address, 64);  // below its least value, 1
  EXPECT_EQ(settings.idle_timeout_seconds, 86400);
  EXPECT_EQ(settings.line_timeout_seconds, 120);  // above its greatest value, 86400
  EXPECT_EQ(settings.line_memory_mb, 4096);
}

TEST(ServerSettings, ScramblerFormsTakeTheirConstantsFromTheSettings) {
  ScopedSettingsFile file;
  // The forms without constants load them from the settings. With no file these are the defaults,
  // so the result equals the known vector for the same text and key.
  EXPECT_EQ(ScrambleText("secret", 1234), "77336B719123");
  EXPECT_THROW(KeyFromOfficeCode("abc"), ScrambleError);  // no default key is built in
  EXPECT_EQ(KeyFromOfficeCode("70000"), 4464);

  // The new constants take effect at the next call. "abc" is no number, so the key becomes the
  // default of 1, and the text matches the known vector for 12345, 678 and key 1.
  file.Write("[Server]\nScrambleMultiplier=12345\nScrambleAddend=678\nScrambleDefaultKey=1\n");
  EXPECT_EQ(ScrambleText("\xBB\xE7"
                         "A",
                         KeyFromOfficeCode("abc")),
            "BB8BFB");
  EXPECT_EQ(UnscrambleText("bb8bfb", 1),
            "\xBB\xE7"
            "A");
}

}  // namespace
}  // namespace qmx
