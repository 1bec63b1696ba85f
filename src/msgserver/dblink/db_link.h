// The database link (TdmMoudle): the message server asks DsQMX on this
// machine for named operations exactly as a desktop client does, each
// request on a connection and a thread of its own, and hands the reply to the
// requester's handler on the main thread (TpaReq::HandleReply).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "msgserver/dblink/pa_req.h"

namespace qmx::sv {

class DbLink {
 public:
  virtual ~DbLink() = default;
  // SendToDsQMX: sends one request and returns at once; the requester is
  // kept alive until its reply has been handled. Any thread.
  virtual void SendToDsQMX(std::shared_ptr<TpaReq> requester, std::string_view cmd,
                           std::string_view proc, const FieldList& field_value) = 0;
};

}  // namespace qmx::sv
