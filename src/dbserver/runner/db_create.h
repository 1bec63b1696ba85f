// TDBCreate: the handler class of the DBCreate family, which creates office
// databases. Its session opens without a database selected, except on the
// central server.
#pragma once

#include <span>
#include <string>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/server_context.h"
#include "sql/mysql_session.h"

namespace qmx {

class TDBCreate : public TDataBase {
 public:
  explicit TDBCreate(const DbServerContext& context) : context_(context) {}

  void ChooseAccount(const std::string& host, const std::string& db_name,
                     const std::string& mysql_user, const std::string& password) override;
  void OpenSession() override;
  void CloseSession() override;
  bool CallOperation(std::string_view proc, const OperationRequest& request) override;

  // For the operations, which reconnect with another account or database.
  MySqlSession& Session() { return session_; }
  MySqlTarget& Target() { return target_; }
  const DbServerContext& Context() const { return context_; }

  static std::span<const OperationEntry<TDBCreate>> Operations();

 private:
  const DbServerContext& context_;
  MySqlTarget target_;
  MySqlSession session_;
};

}  // namespace qmx
