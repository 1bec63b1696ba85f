// The handler objects of the database server: one per request, owning its
// session, its memory table and its result file, released when the reply has
// been written. `RunOperation` opens the session from the request's fields,
// runs the named operation and closes the session; it never raises.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "dbserver/runner/operation_reply.h"
#include "dbserver/runner/operation_request.h"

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

  // Runs the operation "_" + `proc` of this handler class; false when the
  // class has no such operation.
  virtual bool CallOperation(std::string_view proc, const OperationRequest& request) = 0;
};

void RunOperation(TDataBase& handler, std::string_view proc, const std::string& field_value);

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

// The entry named `name` (ASCII case ignored), or nullptr.
template <typename Handler>
const OperationEntry<Handler>* FindOperation(std::span<const OperationEntry<Handler>> table,
                                             std::string_view name) {
  for (const OperationEntry<Handler>& entry : table) {
    if (EqualsIgnoreAsciiCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Runs the operation "_" + `proc` of `table` on `handler` with the
// convention of every operation: its failure status and an empty reply text
// first, the request's bounds checked, then the operation, which ends with
// its answer word. False when the table has none of that name.
template <typename Handler>
bool CallRegisteredOperation(std::span<const OperationEntry<Handler>> table, Handler& handler,
                             std::string_view proc, const OperationRequest& request) {
  const OperationEntry<Handler>* entry = FindOperation(table, "_" + std::string(proc));
  if (entry == nullptr) return false;
  handler.BeginOperation(entry->failure, entry->AnswerWord());
  request.CheckLimits(entry->form == RequestForm::kKeyLines);
  entry->run(handler, request);
  return true;
}

}  // namespace qmx
