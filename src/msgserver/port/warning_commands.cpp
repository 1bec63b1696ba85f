#include "msgserver/port/warning_commands.h"

#include "common/codepage.h"
#include "common/notice.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {

void ShowServerWarning(std::string_view text) {
  ShowNotice(std::string(kProgramTitle), Ko(text), NoticeIcon::kWarning);
}

void WarningCommands::rq_DbCreate(std::string_view, const std::shared_ptr<TClient>& client) {
  // It turns a missing database's state into "OK" and the settings'
  // LocalDB on: only an administrator's word, checked against the disk.
  if (context_.clients.NoticesReach() == Reach::kLoggedInOnly &&
      (client->LoggedInAs() != Login::kAdministrator || !context_.office_database_exists ||
       !context_.office_database_exists())) {
    return;
  }
  if (context_.database_created) context_.database_created();
}

void WarningCommands::rq_UnSaved(std::string_view, const std::shared_ptr<TClient>&) {
  ShowServerWarning(kTextUnSaved);
}

void WarningCommands::rq_ErrorDb(std::string_view, const std::shared_ptr<TClient>&) {
  ShowServerWarning(kTextErrorDbCommand);
}

void WarningCommands::rq_getFullMessage(std::string_view, const std::shared_ptr<TClient>&) {
  // Accepted from clients that send it; what they expect of it is not
  // settled, so it changes nothing and answers nothing.
}

}  // namespace qmx::sv
