/*
 * Offers a named reply to the requester's own handlers first and then to the two inherited failure
 * handlers, which by default show a warning at the server.
 */
#include "msgserver/dblink/pa_req.h"

#include "common/codepage.h"
#include "common/notice.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {

bool TpaReq::HandleReply(std::string_view operation, const FieldList& data) {
  // A requester that handles "Error" or "ErrorDb" itself thereby replaces the inherited notice.
  if (HandleOwnReply(operation, data)) return true;
  if (EqualsIgnoreAsciiCase(operation, "ErrorDb")) {
    rq_ErrorDb(data);
    return true;
  }
  if (EqualsIgnoreAsciiCase(operation, "Error")) {
    rq_Error(data);
    return true;
  }
  return false;
}

void TpaReq::rq_ErrorDb(const FieldList&) {
  ShowNotice(std::string(kTitleTarvo), Ko(kTextErrorDbReply), NoticeIcon::kWarning);
}

void TpaReq::rq_Error(const FieldList&) {
  ShowNotice(std::string(kTitleTarvo), Ko(kTextErrorReply), NoticeIcon::kWarning);
}

}  // namespace qmx::sv
