#include "dbserver/transfer/batched_insert.h"

#include <stdexcept>
#include <utility>

namespace qmx {
namespace {

// Bounds of one statement. The session prepares and executes in one go: it
// sends the whole statement with its values before it reads the server's
// description of the parameters, so that description (some 30 bytes a
// parameter) must fit in the socket's buffer, or both sides wait on each
// other until the server gives up. The values stay well below the server's
// packet limit (16 MiB by default).
constexpr size_t kMostParameters = 2000;
constexpr size_t kMostRows = 500;
constexpr size_t kMostBytes = 1 << 20;

size_t ValueBytes(const SqlParam& value) {
  return value.text().size() + 16;
}

}  // namespace

BatchedInsert::BatchedInsert(MySqlSession& session, SqlFixed table, std::vector<SqlFixed> columns)
    : session_(session), table_(table), columns_(std::move(columns)) {}

void BatchedInsert::Add(std::span<const SqlParam> values) {
  if (values.size() != columns_.size()) throw std::logic_error("a row of the wrong width");
  for (const SqlParam& value : values) {
    queued_bytes_ += ValueBytes(value);
    queued_.push_back(value);
  }
  ++queued_rows_;
  const bool full = queued_rows_ >= kMostRows ||
                    queued_.size() + columns_.size() > kMostParameters ||
                    queued_bytes_ >= kMostBytes;
  if (full) Flush();
}

void BatchedInsert::Flush() {
  if (queued_rows_ == 0) return;
  SqlText names;
  SqlText marks = "(";
  for (const SqlFixed& column : columns_) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += column;
    marks += "?";
  }
  marks += ")";
  SqlText rows;
  for (size_t row = 0; row < queued_rows_; ++row) {
    if (row > 0) rows += ", ";
    rows += marks;
  }
  session_.Execute("insert into " + table_ + " (" + names + ") values " + rows, queued_);
  queued_.clear();
  queued_rows_ = 0;
  queued_bytes_ = 0;
}

}  // namespace qmx
