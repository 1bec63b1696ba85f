#include "dbserver/runner/mysql_handler.h"

namespace qmx {

void TMySqlHandler::ChooseAccount(const std::string& host, const std::string& db_name,
                                  const std::string& mysql_user, const std::string& password) {
  target_ = ChooseMySqlTarget(context_.settings, host, db_name, mysql_user, password, database_);
}

void TMySqlHandler::OpenSession() {
  session_.Connect(target_);
}

void TMySqlHandler::CloseSession() {
  session_.Disconnect();
}

}  // namespace qmx
