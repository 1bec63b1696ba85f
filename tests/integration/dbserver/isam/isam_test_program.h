// The reference-store tests' setting: a private installation whose
// Data/ISAM.db the test makes (with or without the installed tables) before
// DsQMX starts, and keeps open to seed rows and to look at what the
// operations wrote. SQLite lets both processes use the file; the program
// holds no transaction between requests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "dsqmx_under_test.h"
#include "field_pairs.h"
#include "sql/isam_store.h"
#include "sql/sql_text.h"
#include "sql/sql_values.h"

namespace qmx::testing {

class IsamProgramTest : public ::testing::Test {
 protected:
  explicit IsamProgramTest(bool with_tables = true, DsQmxSettings settings = {});

  void SetUp() override;

  // A DBUseIsam request with `fields` and, when given, an upload block.
  DbReply Send(std::string_view proc, const FieldList& fields,
               const std::optional<std::string>& upload = std::nullopt);

  // Runs `sql` on the store with text parameters (code page 949).
  void Seed(const SqlText& sql, std::initializer_list<std::string_view> texts);
  IsamStore& Store() { return *store_; }
  // True once the program has deleted every upload file.
  bool UploadsGone() const { return dsqmx_.Installation().WaitUntilNoTempFiles(".$$$"); }

  DsQmxUnderTest dsqmx_;
  std::unique_ptr<IsamStore> store_;

 private:
  bool with_tables_;
};

// The lines of the reply text in UTF-8.
std::vector<std::string> ReplyLines(const DbReply& reply);

}  // namespace qmx::testing
