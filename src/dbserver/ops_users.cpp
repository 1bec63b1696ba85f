#include "dbserver/ops_users.h"

#include <string>

#include "common/field_list.h"

namespace qmx {
namespace {

// All rows and columns of the user directory as one section, its size under "User".
void GetAllUserMdb(TDBUse& db, const std::string&) {
  db.BeginOperation();
  db.Result().Open();
  const uint64_t size = db.AppendQuerySection("select * from tbl_user");
  FieldList reply;
  reply.Set("User", std::to_string(size));
  db.EndOperation("getAllUserMdb", reply.Text());
}

constexpr OperationEntry<TDBUse> kUserOperations[] = {
    {"_getAllUserMdb", GetAllUserMdb},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> UserOperations() {
  return kUserOperations;
}

}  // namespace qmx
