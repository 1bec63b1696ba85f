#include "dbserver/runner/db_create.h"

#include "sql/account_choice.h"

namespace qmx {

void TDBCreate::ChooseAccount(const std::string& host, const std::string& db_name,
                              const std::string& mysql_user, const std::string& password) {
  target_ = ChooseMySqlTarget(context_.settings, host, db_name, mysql_user, password,
                              DatabaseChoice::kNone);
}

void TDBCreate::OpenSession() {
  session_.Connect(target_);
}

void TDBCreate::CloseSession() {
  session_.Disconnect();
}

bool TDBCreate::CallOperation(std::string_view proc, const OperationRequest& request) {
  return CallRegisteredOperation(Operations(), *this, proc, request);
}

}  // namespace qmx
