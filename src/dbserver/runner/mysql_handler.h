// The handler classes whose session is a MySQL session (TDBUse, TDBCreate):
// the account choice from the request's fields, the session opened with it
// and closed again. They differ in which database the session selects and in
// whether the session may come from, and go back to, the kept sessions.
#pragma once

#include <memory>
#include <string>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/server_context.h"
#include "office/account_choice.h"
#include "sql/mysql_session.h"
#include "sql/mysql_session_pool.h"

namespace qmx {

class TMySqlHandler : public TDataBase {
 public:
  // A kept session whose request ended normally goes back here, after the
  // reply has been written.
  ~TMySqlHandler() override;

  void ChooseAccount(const std::string& host, const std::string& db_name,
                     const std::string& mysql_user, const std::string& password) override;
  void OpenSession() override;
  void CloseSession() override;

  // For the operations; the creations reconnect with another account or
  // database through Target.
  MySqlSession& Session() { return *session_; }
  MySqlTarget& Target() { return target_; }
  const DbServerContext& Context() const override { return context_; }

 protected:
  // `pool`: where sessions come from and go back to; null: a new session
  // for every request.
  TMySqlHandler(const DbServerContext& context, DatabaseChoice database, MySqlSessionPool* pool)
      : context_(context), database_(database), pool_(pool) {}

 private:
  const DbServerContext& context_;
  DatabaseChoice database_;
  MySqlSessionPool* pool_;
  MySqlTarget target_;
  // A request that fails half-way leaves its session here, and it closes
  // with the handler: only a normal end hands a session back.
  std::unique_ptr<MySqlSession> session_ = std::make_unique<MySqlSession>();
  bool ended_normally_ = false;
};

}  // namespace qmx
