#include "msgserver/control/judg_data_request.h"

#include <utility>

namespace qmx::sv {

JudgDataRequest::JudgDataRequest(std::function<void()> failed) : failed_(std::move(failed)) {}

void JudgDataRequest::rq_ErrorDb(const FieldList& data) {
  TpaReq::rq_ErrorDb(data);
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
