#include "msgserver/port/warning_commands.h"

#include "common/codepage.h"
#include "common/notice.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

void ShowServerWarning(std::string_view text) {
  ShowNotice(std::string(kProgramTitle), Ko(text), NoticeIcon::kWarning);
}

}  // namespace

void WarningCommands::rq_DbCreate(std::string_view, const std::shared_ptr<TClient>&) {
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
