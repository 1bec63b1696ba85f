/*
 * Creates the store, starts the program beside it and sends it requests, so a test can seed rows
 * and read back what an operation wrote. SetUp must run before Seed or Send, since it makes the
 * store and starts the process they need.
 */
#include "isam_test_program.h"

#include <vector>

#include "common/codepage.h"
#include "office/isam_tables.h"

namespace qmx::testing {

IsamProgramTest::IsamProgramTest(bool with_tables, DsQmxSettings settings)
    : dsqmx_(settings), with_tables_(with_tables) {}

void IsamProgramTest::SetUp() {
  store_ = std::make_unique<IsamStore>(dsqmx_.Installation().Root() / "Data" / IsamStore::kFileName,
                                       IsamOpen::kCreate);
  if (with_tables_) CreateReferenceTables(*store_);
  ASSERT_TRUE(dsqmx_.Start());
}

DbReply IsamProgramTest::Send(std::string_view proc, const FieldList& fields,
                              const std::optional<std::string>& upload) {
  // Without an upload the request line carries no size; an empty upload still sends a size of 0.
  if (!upload) return Request(dsqmx_.Port(), RequestLine("DBUseIsam", proc, fields.Text()));
  return Request(
      dsqmx_.Port(),
      RequestLine("DBUseIsam", proc, fields.Text(), std::to_string(upload->size())) + *upload);
}

void IsamProgramTest::Seed(const SqlText& sql, std::initializer_list<std::string_view> texts) {
  std::vector<SqlParam> params;
  for (std::string_view text : texts) params.push_back(SqlParam::Text(text));
  store_->Execute(sql, params);
}

std::vector<std::string> ReplyLines(const DbReply& reply) {
  const FieldList text = reply.ReplyText();
  std::vector<std::string> lines;
  for (const std::string& line : text.Lines()) lines.push_back(Cp949ToUtf8(line));
  return lines;
}

}  // namespace qmx::testing
