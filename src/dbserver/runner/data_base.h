// The handler objects of the database server: one per request, owning its
// session, its memory table and its result file, released when the reply has
// been written. `RunOperation` opens the session from the request's fields,
// runs the named operation and closes the session; it never raises.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/field_list.h"
#include "dbserver/runner/operation_call.h"
#include "dbserver/runner/operation_reply.h"
#include "dbserver/runner/operation_request.h"
#include "dbserver/runner/server_context.h"

namespace qmx {

class TDataBase : public OperationReply {
 public:
  virtual ~TDataBase() = default;

  std::string UploadFile;   // the request's upload file; empty when none
  std::string PeerAddress;  // the client's IP address as text; empty when unknown

  // Chooses server, account and database from the request's Host, DbName,
  // $mySQL$ and Password.
  virtual void ChooseAccount(const std::string& host, const std::string& db_name,
                             const std::string& mysql_user, const std::string& password) = 0;
  virtual void OpenSession() = 0;
  virtual void CloseSession() = 0;

  virtual const DbServerContext& Context() const = 0;
};

// Deletes an upload file: once an operation has taken it, or when no
// operation will (a request dropped, or answered without using its block).
// An empty name or a file already gone is fine.
void DeleteUploadFile(const std::string& path);

// How an operation reads its request: by field name, or as a list of keys
// one per line (whose number the runner bounds before the operation runs).
enum class RequestForm { kFields, kKeyLines };

// One registered operation of handler class `Handler`: the facts of an
// operation that the runner needs, in one place.
template <typename Handler>
struct OperationEntry {
  std::string_view name;  // with the leading "_"
  void (*run)(Handler& handler, const OperationRequest& request);
  std::string_view answer = {};        // its answer word; empty: the name without "_"
  std::string_view failure = "Error";  // the status that stands until it reaches its end
  RequestForm form = RequestForm::kFields;

  std::string_view AnswerWord() const { return answer.empty() ? name.substr(1) : answer; }
};

// The entry of the operation "_" + `proc` (ASCII case ignored), or nullptr.
template <typename Handler>
const OperationEntry<Handler>* FindOperation(std::span<const OperationEntry<Handler>> table,
                                             std::string_view proc) {
  for (const OperationEntry<Handler>& entry : table) {
    if (EqualsIgnoreAsciiCase(entry.name.substr(1), proc)) return &entry;
  }
  return nullptr;
}

// The name under which a call of `entry` counts.
template <typename Handler>
std::string_view CountedName(const OperationEntry<Handler>* entry) {
  return entry != nullptr ? entry->name : kUnknownCallName;
}

// Runs `entry` on `handler` with the convention of every operation: its
// failure status and an empty reply text first, the request's bounds
// checked, then the operation, which ends with its answer word.
template <typename Handler>
void RunEntry(const OperationEntry<Handler>& entry, std::type_identity_t<Handler>& handler,
              const OperationRequest& request) {
  handler.BeginOperation(entry.failure, entry.AnswerWord());
  request.CheckLimits(entry.form == RequestForm::kKeyLines);
  entry.run(handler, request);
}

// The run routine of the handler families with a session (`Handler`, or a
// class it derives from, names its family in kFamily and its table in
// Operations()): the account and the session from the request's fields, the
// operation "_" + `proc`, the session closed; all of it one counted call.
// Whatever fails is answered by the reply fields as they stand: an
// operation's failure status is in place before it runs, and a session that
// was not opened, or an operation that does not exist, leaves "ErrorDb". The
// session of a failed run closes when the handler goes. Never raises.
template <typename Handler>
void RunOperation(Handler& handler, std::string_view proc, const std::string& field_value) {
  const auto* entry = FindOperation(Handler::Operations(), proc);
  CallOperation(*handler.Context().operation_stats, Handler::kFamily, CountedName(entry), handler,
                [&] {
                  handler.StartReply();
                  const OperationRequest request(FieldList::FromText(field_value));
                  handler.ChooseAccount(request.Get("Host"), request.Get("DbName"),
                                        request.Get("$mySQL$"), request.Get("Password"));
                  handler.OpenSession();
                  if (entry != nullptr) RunEntry(*entry, handler, request);
                  handler.CloseSession();
                });
}

}  // namespace qmx
