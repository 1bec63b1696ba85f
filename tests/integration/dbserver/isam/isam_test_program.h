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
#include <utility>
#include <vector>

#include "common/field_list.h"
#include "dsqmx_process.h"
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
  bool UploadsGone() const { return installation_.WaitUntilNoTempFiles(".$$$"); }

  DsQmxInstallation installation_;
  std::unique_ptr<IsamStore> store_;
  std::unique_ptr<DsQmxProcess> program_;

 private:
  bool with_tables_;
};

// The lines of the reply text in UTF-8.
std::vector<std::string> ReplyLines(const DbReply& reply);

// `pairs` as a field list, names and values in code page 949.
FieldList Fields(std::initializer_list<std::pair<std::string_view, std::string>> pairs);

}  // namespace qmx::testing
