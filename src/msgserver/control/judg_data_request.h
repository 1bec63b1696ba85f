// The requester of the nightly JudgDataChange: its reply needs nothing done,
// but a failure has the timer send it again within the hour.
#pragma once

#include <functional>
#include <string_view>

#include "msgserver/dblink/pa_req.h"

namespace qmx::sv {

class JudgDataRequest : public TpaReq {
 public:
  // `failed` runs on the main thread when the request failed
  // (TimedMessages::JudgDataChangeFailed).
  explicit JudgDataRequest(std::function<void()> failed);

  // The person at the server is told as by the request handler's ErrorDb
  // (or the inherited Error); then `failed`.
  void rq_ErrorDb(const FieldList& data) override;
  void rq_Error(const FieldList& data) override;

 protected:
  // The reply JudgDataChange itself needs nothing done.
  bool HandleOwnReply(std::string_view operation, const FieldList& data) override;

 private:
  std::function<void()> failed_;
};

}  // namespace qmx::sv
