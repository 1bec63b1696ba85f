// TNewUser: one pending login of a user who is not in the user directory
// yet. It asks DsQMX for the directory, refreshes it from the answer and then
// finishes the login; a failed request ends the login without an answer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "msgserver/dblink/pa_req.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/t_request.h"

namespace qmx::sv {

class TNewUser : public TpaReq, public std::enable_shared_from_this<TNewUser> {
 public:
  TNewUser(std::shared_ptr<TRequest> requests, std::shared_ptr<TClient> client, std::string id);

  // Sends the request; the link keeps the object alive until the reply.
  void Start();

  // DsQMX's answer (main thread).
  void rq_getAllUserStrings(const FieldList& data);

 protected:
  bool HandleOwnReply(std::string_view operation, const FieldList& data) override;

 private:
  std::shared_ptr<TRequest> requests_;
  std::shared_ptr<TClient> client_;
  std::string id_;
};

}  // namespace qmx::sv
