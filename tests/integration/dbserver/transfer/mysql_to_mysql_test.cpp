// _MySql2MySql through DsQMX over TCP: an office database copied whole into
// an empty one, and a target that already holds rows refused untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "office/office_tables.h"
#include "transfer_fixture.h"

namespace qmx::testing {
namespace {

constexpr std::string_view kCopy = "qmx_transfer_copy";

class MySqlToMySqlTransferTest : public TransferFixture {
 protected:
  // An empty office database, as the creation operation leaves one.
  void SetUp() override {
    db_.Execute("drop database if exists " + QuoteIdentifier(kCopy));
    db_.Execute("create database " + QuoteIdentifier(kCopy));
    for (const SchemaTable& table : OfficeTables()) {
      db_.Execute("create table " + QuoteIdentifier(kCopy) + "." + table.name + " like " +
                  table.name);
    }
  }
  void TearDown() override { db_.Execute("drop database if exists " + QuoteIdentifier(kCopy)); }

  // Every office table's rows as raw bytes, sorted, so that two databases
  // compare whatever order their rows were written in.
  std::map<std::string, Texts> Contents(std::string_view database) {
    std::map<std::string, Texts> contents;
    for (const SchemaTable& table : OfficeTables()) {
      Texts& rows = contents[std::string(table.name.view())];
      for (const auto& row :
           db_.Query("select * from " + QuoteIdentifier(database) + "." + table.name).rows) {
        std::vector<std::string>& values = rows.emplace_back();
        for (const auto& value : row) values.push_back(value ? "=" + *value : "<null>");
      }
      std::sort(rows.begin(), rows.end());
    }
    return contents;
  }

  // The office's rows: transferred cases and persons, a stored document
  // with every byte value and a view record with its counter.
  void FillOffice() {
    db_.Execute(
        "insert into tbl_suits (suit_key, suit_name, price_suit, sn_sctime) values "
        "('s1', 'one', 12345678901, '2026-01-02 03:04:05'), ('s2', NULL, NULL, NULL)");
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const SqlParam document[] = {SqlParam::Bytes(bytes)};
    db_.Execute("insert into tbl_files_suit_doc (file_key, doc) values ('f1', ?)", document);
    db_.Execute("insert into tbl_view_status (seq, view_key, kind) values (41, 'v', 'S')");
    db_.Execute(
        "insert into tbl_person (per_key, per_name, valid_per) values ('p1', 'x, \"y\"', 'Y')");
  }
};

TEST_F(MySqlToMySqlTransferTest, CopiesEveryOfficeTableIntoAnEmptyDatabase) {
  FillOffice();

  EXPECT_EQ(Copy(kDatabase, kCopy), "DbTransfer");

  EXPECT_EQ(Contents(kCopy), Contents(kDatabase));
  EXPECT_EQ(RowCounts(kCopy), RowCounts(kDatabase));
  EXPECT_EQ(db_.One("select count(*) from " + QuoteIdentifier(kCopy) + ".tbl_suits"), "2");
}

TEST_F(MySqlToMySqlTransferTest, RefusesATargetThatHoldsRows) {
  FillOffice();
  db_.Execute("insert into " + QuoteIdentifier(kCopy) + ".tbl_user (userId) values ('kept')");
  const auto before = Contents(kCopy);

  EXPECT_EQ(Copy(kDatabase, kCopy), "ErrorDb");

  EXPECT_EQ(Contents(kCopy), before);
}

TEST_F(MySqlToMySqlTransferTest, AMissingDatabaseOnEitherSideFails) {
  FillOffice();
  EXPECT_EQ(Copy("qmx_no_such_database", kCopy), "ErrorDb");
  EXPECT_EQ(Copy(kDatabase, "qmx_no_such_database"), "ErrorDb");
  EXPECT_EQ(db_.One("select count(*) from " + QuoteIdentifier(kCopy) + ".tbl_suits"), "0");
}

}  // namespace
}  // namespace qmx::testing
