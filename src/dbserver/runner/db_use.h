// TDBUse: the handler class of the DBUse family, whose operations read and
// write the office database and answer with reply fields and result sections.
#pragma once

#include <span>
#include <string>

#include "common/memory_table.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/result_file.h"
#include "dbserver/runner/server_context.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

class TDBUse : public TDataBase {
 public:
  explicit TDBUse(const DbServerContext& context)
      : context_(context), result_(context.temp_folder) {}

  void ChooseAccount(const std::string& host, const std::string& db_name,
                     const std::string& mysql_user, const std::string& password) override;
  void OpenSession() override;
  void CloseSession() override;
  bool CallOperation(std::string_view proc, const OperationRequest& request) override;

  // For the operations.
  MySqlSession& Session() { return session_; }
  MemoryTable& Table() { return table_; }
  ResultFile& Result() { return result_; }
  const DbServerContext& Context() const { return context_; }
  // Fills the memory table from a query, dropping what it held.
  void FillTable(const SqlText& sql, std::span<const SqlParam> params = {});
  // Fills the memory table from a query and appends it as one section;
  // returns the section's size.
  uint64_t AppendQuerySection(const SqlText& sql, std::span<const SqlParam> params = {});

  // Every registered operation of the family.
  static std::span<const OperationEntry<TDBUse>> Operations();

 private:
  const DbServerContext& context_;
  MySqlTarget target_;
  MySqlSession session_;
  MemoryTable table_;
  ResultFile result_;
};

}  // namespace qmx
