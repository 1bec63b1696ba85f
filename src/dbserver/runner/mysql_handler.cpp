/*
 * Opens the chosen account's session, either from the pool or as a new connection. With a pool,
 * CloseSession only marks a normal end and the destructor gives the session back.
 */
#include "dbserver/runner/mysql_handler.h"

#include "common/error_line.h"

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

TMySqlHandler::~TMySqlHandler() {
  // An exception before CloseSession leaves the flag false, so that session is destroyed and never
  // reused.
  if (pool_ == nullptr || !ended_normally_) return;
  try {
    pool_->Release(std::move(session_));
  } catch (...) {
    // Out of memory while keeping it: the session closes instead.
    WriteErrorLine("session", "keep for the next request");
  }
}

void TMySqlHandler::CloseSession() {
  if (pool_ != nullptr) {
    ended_normally_ = true;
  } else {
    session_->Disconnect();
  }
}

}  // namespace qmx
