#include "dbserver/runner/mysql_handler.h"

#include <utility>

namespace qmx {

void TMySqlHandler::ChooseAccount(const std::string& host, const std::string& db_name,
                                  const std::string& mysql_user, const std::string& password) {
  target_ = ChooseMySqlTarget(context_.settings, host, db_name, mysql_user, password, database_);
}

void TMySqlHandler::OpenSession() {
  if (pool_ != nullptr) {
    session_ = pool_->Acquire(target_);
  } else {
    session_->Connect(target_);
  }
}

void TMySqlHandler::CloseSession() {
  if (pool_ != nullptr) {
    pool_->Release(std::exchange(session_, std::make_unique<MySqlSession>()));
  } else {
    session_->Disconnect();
  }
}

}  // namespace qmx
