#include "msgserver/control/judg_data_request.h"

#include <utility>

#include "msgserver/port/warning_commands.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {

JudgDataRequest::JudgDataRequest(std::function<void()> failed) : failed_(std::move(failed)) {}

// The request is the request handler's own, so its failure shows that
// handler's warning rather than the one every requester inherits.
void JudgDataRequest::rq_ErrorDb(const FieldList&) {
  ShowServerWarning(kTextErrorDbCommand);
  failed_();
}

void JudgDataRequest::rq_Error(const FieldList& data) {
  TpaReq::rq_Error(data);
  failed_();
}

bool JudgDataRequest::HandleOwnReply(std::string_view operation, const FieldList&) {
  return EqualsIgnoreAsciiCase(operation, "JudgDataChange");
}

}  // namespace qmx::sv
