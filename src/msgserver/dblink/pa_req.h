// TpaReq: an object that receives the database server's replies by name.
// A reply whose operation is "X" calls the handler "rq_X" of the object that
// made the request; names match without regard to ASCII case, and a name
// without a handler is ignored. Every requester inherits rq_ErrorDb and
// rq_Error, which tell the person at the server.
#pragma once

#include <span>
#include <string_view>

#include "common/field_list.h"

namespace qmx::sv {

class TpaReq {
 public:
  // One entry of a requester's table of reply handlers; `name` without "rq_".
  template <typename Self>
  struct Handler {
    std::string_view name;
    void (Self::*handle)(const FieldList& data);
  };

  virtual ~TpaReq() = default;

  // Calls the handler of `operation` (the reply's operation name, without
  // "rq_"); false when the object has none. Runs on the main thread.
  bool HandleReply(std::string_view operation, const FieldList& data);

  // Inherited by every requester: a failed connection or an office database
  // that could not be opened, and an operation that failed.
  virtual void rq_ErrorDb(const FieldList& data);
  virtual void rq_Error(const FieldList& data);

  // The exchange ended without a reply that names a handler (DsQMX could not
  // be reached, or it answered no reply), after the link's own notice.
  // Nothing by default: most requesters simply never hear back.
  virtual void NoReply() {}

 protected:
  // The requester's own handlers; the inherited two are looked up after them.
  virtual bool HandleOwnReply(std::string_view operation, const FieldList& data) = 0;

  // Looks `operation` up in `table` and calls the match on `self`.
  template <typename Self>
  static bool Dispatch(Self& self, std::span<const Handler<Self>> table, std::string_view operation,
                       const FieldList& data) {
    for (const Handler<Self>& handler : table) {
      if (EqualsIgnoreAsciiCase(handler.name, operation)) {
        (self.*handler.handle)(data);
        return true;
      }
    }
    return false;
  }
};

}  // namespace qmx::sv
