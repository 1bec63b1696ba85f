// The office database's creation and the warnings that clients raise on the
// server's screen. The notice port never waits for the person at the server
// when headless, so these hold the connection only briefly.
#include "common/codepage.h"
#include "common/notice.h"
#include "msgserver/server_texts.h"
#include "msgserver/t_request.h"

namespace qmx::sv {
namespace {

void ShowServerWarning(std::string_view text) {
  ShowNotice(std::string(kProgramTitle), Ko(text), NoticeIcon::kWarning);
}

}  // namespace

void TRequest::rq_DbCreate(std::string_view, const std::shared_ptr<TClient>&) {
  if (context_.database_created) context_.database_created();
}

void TRequest::rq_UnSaved(std::string_view, const std::shared_ptr<TClient>&) {
  ShowServerWarning(kTextUnSaved);
}

void TRequest::rq_ErrorDb(const FieldList&) {
  ShowServerWarning(kTextErrorDbCommand);
}

void TRequest::rq_ErrorDbCommand(std::string_view, const std::shared_ptr<TClient>&) {
  rq_ErrorDb(FieldList());
}

void TRequest::rq_ErrorCommand(std::string_view, const std::shared_ptr<TClient>&) {
  rq_Error(FieldList());
}

void TRequest::rq_getFullMessage(std::string_view, const std::shared_ptr<TClient>&) {
  // Accepted from clients that send it; what they expect of it is not
  // settled, so it changes nothing and answers nothing.
}

}  // namespace qmx::sv
