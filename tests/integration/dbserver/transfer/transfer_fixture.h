// Test support for the data transfer: CSV exports written by the test and
// turned into a source file by the import the office uses, an empty office
// database with DsQMX running against it (whose local account is the
// private server's root), and the transfer requests over TCP.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "people_test_database.h"
#include "test_support.h"

namespace qmx::testing {

// One exported table: its columns, and rows that name the columns they fill
// (the others stay empty). Texts in UTF-8.
struct CsvTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::map<std::string, std::string>> rows;
  bool code_page_949 = false;  // written as the earlier program's own code page
};

// Every row of a query in UTF-8, "<null>" for null.
using Texts = std::vector<std::vector<std::string>>;

class TransferFixture : public ::testing::Test {
 protected:
  static constexpr std::string_view kDatabase = "qmx_transfer";

  TransferFixture();

  // Writes `tables` as CSV files into a new folder and imports them into its
  // Soc.db; the folder.
  std::filesystem::path Source(const std::vector<CsvTable>& tables);

  // Runs _ISAM2MySql into the office database; the reply status.
  std::string TransferFrom(const std::filesystem::path& soc_dir);
  // Runs _MySql2MySql from one local database into another; the reply status.
  std::string Copy(std::string_view from, std::string_view to);

  Texts Query(const SqlText& sql);
  // The rows of every office table of `database`, by table.
  std::map<std::string, int64_t> RowCounts(std::string_view database = kDatabase);

  PeopleTestDatabase db_;

 private:
  std::string Call(std::string_view proc, const FieldList& fields);
  test::TempFolder folder_;
  int sources_ = 0;
};

}  // namespace qmx::testing
