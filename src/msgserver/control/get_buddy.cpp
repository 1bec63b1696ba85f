/*
 * Leads every outcome of the start-up directory load to one of two callbacks: the reply is
 * dispatched by name through a table to `loaded`, and errors end in `failed` once the inherited
 * handling has run.
 */
#include "msgserver/control/get_buddy.h"

#include <array>

namespace qmx::sv {
namespace {

constexpr std::array<TpaReq::Handler<TgetBuddy>, 1> kReplies = {{
    {"getAllUserStrings", &TgetBuddy::rq_getAllUserStrings},
}};

}  // namespace

bool TgetBuddy::HandleOwnReply(std::string_view operation, const FieldList& data) {
  return Dispatch<TgetBuddy>(*this, kReplies, operation, data);
}

void TgetBuddy::rq_ErrorDb(const FieldList& data) {
  TpaReq::rq_ErrorDb(data);
  callbacks_.failed();
}

void TgetBuddy::rq_Error(const FieldList& data) {
  TpaReq::rq_Error(data);
  callbacks_.failed();
}

}  // namespace qmx::sv
