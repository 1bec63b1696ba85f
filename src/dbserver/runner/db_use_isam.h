// TDBUseIsam: the handler class of the DBUseIsam family, whose operations
// read the local reference store. It has no session of its own: the store is
// opened at start-up and used only on the main thread.
#pragma once

#include <span>
#include <string>

#include "common/memory_table.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/result_file.h"
#include "dbserver/runner/server_context.h"
#include "sql/isam_store.h"
#include "sql/sql_text.h"

namespace qmx {

class TDBUseIsam : public TDataBase {
 public:
  explicit TDBUseIsam(const DbServerContext& context)
      : context_(context), result_(context.temp_folder, context.ResultMemoryLimit()) {}

  void ChooseAccount(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
  void OpenSession() override {}
  void CloseSession() override {}
  const DbServerContext& Context() const override { return context_; }

  static constexpr std::string_view kFamily = "DBUseIsam";

  // For the operations. Store() throws IsamError when no store is open.
  IsamStore& Store();
  MemoryTable& Table() { return table_; }
  ResultFile& Result() { return result_; }
  // Fills the memory table from a query on the store and appends it as one
  // section; returns the section's size.
  uint64_t AppendQuerySection(const SqlText& sql, std::span<const SqlParam> params = {});

  // Every registered operation of the family.
  static std::span<const OperationEntry<TDBUseIsam>> Operations();

 private:
  const DbServerContext& context_;
  MemoryTable table_;
  ResultFile result_;
};

}  // namespace qmx
