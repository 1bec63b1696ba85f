// The handler objects of the database server: one per request, owning its
// session, its memory table and its result file, released when the reply has
// been written. `RunOperation` opens the session from the request's fields,
// runs the named operation and closes the session; it never raises.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/field_list.h"

namespace qmx {

class TDataBase {
 public:
  virtual ~TDataBase() = default;

  std::string UploadFile;   // the request's upload file; empty when none
  std::string UserId;       // the request's UserId
  std::string ReplyCmd;     // "End"
  std::string ReplyStatus;  // the reply line's Proc
  std::string ReplyText;    // the reply line's FieldValue

  // Chooses server, account and database from the request's Host, DbName,
  // $mySQL$ and Password.
  virtual void ChooseAccount(const std::string& host, const std::string& db_name,
                             const std::string& mysql_user, const std::string& password) = 0;
  virtual void OpenSession() = 0;
  virtual void CloseSession() = 0;

  // Runs the operation "_" + `proc` of this handler class; false when the
  // class has no such operation.
  virtual bool CallOperation(std::string_view proc, const std::string& field_value) = 0;

  // The operation convention: "Error" and no reply text first, the answer
  // word and the reply text last.
  void BeginOperation() {
    ReplyStatus = "Error";
    ReplyText.clear();
  }
  void EndOperation(std::string_view status, std::string text = {}) {
    ReplyText = std::move(text);
    ReplyStatus = status;
  }
};

void RunOperation(TDataBase& handler, std::string_view proc, const std::string& field_value);

// One registered operation of handler class `Handler`: its name with the
// leading "_" and the function that runs it with the whole FieldValue text.
template <typename Handler>
struct OperationEntry {
  std::string_view name;
  void (*run)(Handler& handler, const std::string& field_value);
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

// Runs the operation "_" + `proc` of `table` on `handler`; false when the
// table has none of that name.
template <typename Handler>
bool CallRegisteredOperation(std::span<const OperationEntry<Handler>> table, Handler& handler,
                             std::string_view proc, const std::string& field_value) {
  const OperationEntry<Handler>* entry = FindOperation(table, "_" + std::string(proc));
  if (entry == nullptr) return false;
  entry->run(handler, field_value);
  return true;
}

}  // namespace qmx
