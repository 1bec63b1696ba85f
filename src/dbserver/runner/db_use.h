// TDBUse: the handler class of the DBUse family, whose operations read and
// write the office database and answer with reply fields and result sections.
#pragma once

#include <span>
#include <string>

#include "common/memory_table.h"
#include "dbserver/runner/mysql_handler.h"
#include "dbserver/runner/result_file.h"
#include "sql/sql_text.h"

namespace qmx {

class TDBUse : public TMySqlHandler {
 public:
  explicit TDBUse(const DbServerContext& context)
      : TMySqlHandler(context, DatabaseChoice::kRequested, context.sessions.get()),
        result_(context.temp_folder, context.ResultMemoryLimit()) {}

  static constexpr std::string_view kFamily = "DBUse";

  // For the operations.
  MemoryTable& Table() { return table_; }
  ResultFile& Result() { return result_; }
  // Fills the memory table from a query, dropping what it held.
  void FillTable(const SqlText& sql, std::span<const SqlParam> params = {});
  // Fills the memory table from a query and appends it as one section;
  // returns the section's size.
  uint64_t AppendQuerySection(const SqlText& sql, std::span<const SqlParam> params = {});

  // Every registered operation of the family.
  static std::span<const OperationEntry<TDBUse>> Operations();

 private:
  MemoryTable table_;
  ResultFile result_;
};

}  // namespace qmx
