#include "dbserver/runner/data_base.h"

namespace qmx {

void RunOperation(TDataBase& handler, std::string_view proc, const std::string& field_value) {
  // Whatever fails here is answered by the reply fields as they stand: an
  // operation sets "Error" first, and a session that was not opened leaves
  // "ErrorDb". The session of a failed run closes when the handler goes.
  try {
    const FieldList fields = FieldList::FromText(field_value);
    handler.ReplyCmd = "End";
    handler.ReplyStatus = "ErrorDb";
    handler.ReplyText.clear();
    handler.UserId = fields.Get("UserId");
    handler.ChooseAccount(fields.Get("Host"), fields.Get("DbName"), fields.Get("$mySQL$"),
                          fields.Get("Password"));
    handler.OpenSession();
    handler.CallOperation(proc, field_value);
    handler.CloseSession();
  } catch (...) {
  }
}

}  // namespace qmx
