// One desktop client of the soak: every request on a connection of its own,
// timed, its reply checked, and what it saw kept in the client's tally.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/db_client.h"
#include "common/field_list.h"
#include "operation_tally.h"

namespace qmx::soak {

struct SoakRequest {
  std::string_view proc;    // a DBUse operation, without the leading "_"
  FieldList fields;         // named fields, or the key lines of a key-list operation
  std::string_view answer;  // the reply status that means it worked
  std::string upload = {};  // the upload block; none when empty
};

// Why a reply that came with the right status is still wrong; empty when it is right.
using ReplyCheck = std::function<std::string(const DbReply&)>;

class SoakClient {
 public:
  SoakClient(std::string host, int port);

  // The reply when it came with the request's answer and `check` found
  // nothing wrong; otherwise nothing, and an error of the operation counted.
  std::optional<DbReply> Call(const SoakRequest& request, const ReplyCheck& check = {});

  const OperationTally& Tally() const { return tally_; }
  // Why the last call that failed failed.
  const std::string& LastError() const { return last_error_; }

 private:
  DbClient client_;
  OperationTally tally_;
  std::string last_error_;
};

// The reply's own fields (the reply line's FieldValue).
FieldList ReplyFields(const DbReply& reply);

}  // namespace qmx::soak
