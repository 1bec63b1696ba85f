// One transaction on a session: rolled back unless committed, so that a step
// that throws leaves nothing of its writes behind.
#pragma once

#include "sql/mysql_session.h"

namespace qmx {

class SqlTransaction {
 public:
  explicit SqlTransaction(MySqlSession& session) : session_(session) {
    session_.Execute("start transaction");
  }
  ~SqlTransaction() {
    if (open_) {
      try {
        session_.Execute("rollback");
      } catch (const MySqlError&) {
        // A lost connection rolls back on the server by itself.
      }
    }
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  void Commit() {
    session_.Execute("commit");
    open_ = false;
  }

 private:
  MySqlSession& session_;
  bool open_ = true;
};

}  // namespace qmx
