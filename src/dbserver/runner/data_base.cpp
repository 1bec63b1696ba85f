#include "dbserver/runner/data_base.h"

#include <filesystem>
#include <system_error>

namespace qmx {

void RunOperation(TDataBase& handler, std::string_view proc, const std::string& field_value) {
  // Whatever fails here is answered by the reply fields as they stand: an
  // operation's failure status is in place before it runs, and a session
  // that was not opened leaves "ErrorDb". The session of a failed run closes
  // when the handler goes.
  try {
    handler.StartReply();
    const OperationRequest request(FieldList::FromText(field_value));
    handler.ChooseAccount(request.Get("Host"), request.Get("DbName"), request.Get("$mySQL$"),
                          request.Get("Password"));
    handler.OpenSession();
    handler.CallOperation(proc, request);
    handler.CloseSession();
  } catch (...) {
  }
}

void DeleteUploadFile(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;  // already gone is as good as deleted
  std::filesystem::remove(path, ignored);
}

}  // namespace qmx
