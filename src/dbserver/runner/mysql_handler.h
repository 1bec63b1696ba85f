// The handler classes whose session is a MySQL session (TDBUse, TDBCreate):
// the account choice from the request's fields, the session opened with it
// and closed again. They differ only in which database the session selects.
#pragma once

#include <string>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/server_context.h"
#include "sql/account_choice.h"
#include "sql/mysql_session.h"

namespace qmx {

class TMySqlHandler : public TDataBase {
 public:
  void ChooseAccount(const std::string& host, const std::string& db_name,
                     const std::string& mysql_user, const std::string& password) override;
  void OpenSession() override;
  void CloseSession() override;

  // For the operations; the creations reconnect with another account or
  // database through Target.
  MySqlSession& Session() { return session_; }
  MySqlTarget& Target() { return target_; }
  const DbServerContext& Context() const { return context_; }

 protected:
  TMySqlHandler(const DbServerContext& context, DatabaseChoice database)
      : context_(context), database_(database) {}

 private:
  const DbServerContext& context_;
  DatabaseChoice database_;
  MySqlTarget target_;
  MySqlSession session_;
};

}  // namespace qmx
