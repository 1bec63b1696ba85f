#include "dbserver/transfer/transfer_target.h"

#include "office/account_choice.h"

namespace qmx {

MySqlTarget TransferTarget(const ServerSettings& settings, const std::string& host,
                           const std::string& db_name) {
  // The same choice as a request's own session, never as root: the transfer
  // fields carry no account.
  return ChooseMySqlTarget(settings, host, db_name, /*mysql_user=*/"", /*password=*/"",
                           DatabaseChoice::kRequested);
}

}  // namespace qmx
