#include "dbserver/isam/ops_isam_options.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/number_format.h"
#include "dbserver/isam/isam_upload.h"
#include "sql/sql_values.h"

namespace qmx {
namespace {

// nCnt, which the runner has bounded; anything but a whole number is none.
int64_t KindCount(const OperationRequest& request) {
  return WholeNumber(request.Get("nCnt")).value_or(0);
}

struct OptionValue {
  std::string kind;
  std::string_view bytes;
};

// The values of a _SetOption upload: for each k with a FileSize k above 0
// the next that many bytes, the pieces back to back in the order of k.
// Throws when the sizes ask for more bytes than the block holds, before
// anything is stored.
std::vector<OptionValue> CutOptionValues(const OperationRequest& request, std::string_view block) {
  std::vector<OptionValue> values;
  size_t position = 0;
  const int64_t count = KindCount(request);
  for (int k = 1; k <= count; ++k) {
    const int64_t announced = WholeNumber(request.GetEntry("FileSize", k)).value_or(0);
    if (announced <= 0) continue;
    if (static_cast<uint64_t>(announced) > block.size() - position) {
      throw std::invalid_argument("the option values are shorter than their sizes");
    }
    const size_t size = static_cast<size_t>(announced);
    values.push_back({request.GetEntry("Kind", k), block.substr(position, size)});
    position += size;
  }
  return values;
}

}  // namespace

// The values go back to back into the result; the client cuts them at the
// sizes listed under their k, which a kind without a row leaves out.
void GetOption(TDBUseIsam& db, const OperationRequest& request) {
  const std::string user = request.Get("User_Id");
  FieldList reply;
  const int64_t count = KindCount(request);
  for (int k = 1; k <= count; ++k) {
    const SqlParam params[] = {SqlParam::Text(request.GetEntry("Kind", k)), SqlParam::Text(user)};
    const SqlResult rows = db.Store().Query(
        "select \"Values\" from tbl_option where Kind = ? and User_Id = ?", params);
    if (rows.rows.empty()) continue;
    const std::string_view bytes = rows.rows[0][0] ? std::string_view(*rows.rows[0][0]) : "";
    db.Result().Append(bytes);
    reply.SetEntry("Kind", k, std::to_string(bytes.size()));
  }
  reply.Set("Kind", request.Get("nCnt"));
  db.Answer(reply.Text());
}

// All values of one request are stored together or none, so that a client
// never finds half of its settings changed.
void SetOption(TDBUseIsam& db, const OperationRequest& request) {
  const std::optional<std::string> upload = TakeIsamUpload(db.UploadFile);
  if (!upload || upload->empty()) return;  // nothing to store: the status stays "Error"
  const std::vector<OptionValue> values = CutOptionValues(request, *upload);
  const std::string user = request.Get("User_Id");
  IsamTransaction transaction(db.Store());
  for (const OptionValue& value : values) {
    const SqlParam params[] = {SqlParam::Bytes(value.bytes), SqlParam::Text(value.kind),
                               SqlParam::Text(user)};
    if (db.Store().Execute("update tbl_option set \"Values\" = ? where Kind = ? and User_Id = ?",
                           params) == 0) {
      db.Store().Execute("insert into tbl_option (\"Values\", Kind, User_Id) values (?, ?, ?)",
                         params);
    }
  }
  transaction.Commit();
  db.Answer();
}

}  // namespace qmx
