/*
 * Carries one login across the wait for the database server: Start sends the request,
 * HandleOwnReply picks the handler by operation name, and that handler resumes the login through
 * TRequest.
 */
#include "msgserver/port/new_user.h"

#include <array>

namespace qmx::sv {

TNewUser::TNewUser(std::shared_ptr<TRequest> requests, std::shared_ptr<TClient> client,
                   std::string id)
    : requests_(std::move(requests)), client_(std::move(client)), id_(std::move(id)) {}

void TNewUser::Start() {
  FieldList request;
  request.Set("Firm", "-1");
  request.Set("UserId", id_);
  // shared_from_this needs an owning shared_ptr, so Start cannot run from the constructor.
  requests_->Context().db.SendToDsQMX(shared_from_this(), "DBUse", "getAllUserStrings", request);
}

void TNewUser::rq_getAllUserStrings(const FieldList& data) {
  // The refresh comes first because the login's answer is built from the directory.
  requests_->Context().directory.Refresh(data);
  requests_->FinishNewUserLogin(client_, id_);
}

bool TNewUser::HandleOwnReply(std::string_view operation, const FieldList& data) {
  static constexpr std::array<Handler<TNewUser>, 1> kReplies = {{
      {"getAllUserStrings", &TNewUser::rq_getAllUserStrings},
  }};
  return Dispatch<TNewUser>(*this, kReplies, operation, data);
}

}  // namespace qmx::sv
