// The rows of one source table of a transfer, read whole from the source
// file in table order, with the named columns only: a table that lacks one
// of them fails the read, and so the transfer.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/isam_store.h"
#include "sql/sql_text.h"

namespace qmx {

class SourceRows;

// One row of a SourceRows; lives no longer than its table.
class SourceRow {
 public:
  SourceRow(const SourceRows& rows, size_t index) : rows_(rows), index_(index) {}
  // The value of `column` as text; "" for null. Throws std::out_of_range for
  // a column that was not read.
  const std::string& operator[](std::string_view column) const;

 private:
  const SourceRows& rows_;
  size_t index_;
};

class SourceRows {
 public:
  SourceRows(IsamStore& store, SqlFixed table, std::span<const SqlFixed> columns);

  size_t size() const { return values_.size(); }
  SourceRow operator[](size_t index) const { return SourceRow(*this, index); }
  const std::string& Value(size_t row, std::string_view column) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> values_;
};

}  // namespace qmx
