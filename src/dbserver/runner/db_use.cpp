#include "dbserver/runner/db_use.h"

#include "sql/account_choice.h"
#include "sql/fill_from_query.h"

namespace qmx {

void TDBUse::ChooseAccount(const std::string& host, const std::string& db_name,
                           const std::string& mysql_user, const std::string& password) {
  target_ = ChooseMySqlTarget(context_.settings, host, db_name, mysql_user, password,
                              DatabaseChoice::kRequested);
}

void TDBUse::OpenSession() {
  session_.Connect(target_);
}

void TDBUse::CloseSession() {
  session_.Disconnect();
}

bool TDBUse::CallOperation(std::string_view proc, const OperationRequest& request) {
  return CallRegisteredOperation(Operations(), *this, proc, request);
}

void TDBUse::FillTable(const SqlText& sql, std::span<const SqlParam> params) {
  FillFromQuery fill(table_);
  session_.Query(sql, params, fill);
}

uint64_t TDBUse::AppendQuerySection(const SqlText& sql, std::span<const SqlParam> params) {
  FillTable(sql, params);
  return result_.AppendSection(table_);
}

}  // namespace qmx
