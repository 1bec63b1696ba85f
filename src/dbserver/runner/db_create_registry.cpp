/*
 * Maps the request names of the database creations to their functions; the table is static, so the
 * returned span stays valid.
 */
#include "dbserver/runner/db_create.h"
#include "dbserver/schema/ops_create.h"

namespace qmx {

std::span<const OperationEntry<TDBCreate>> TDBCreate::Operations() {
  static constexpr OperationEntry<TDBCreate> kOperations[] = {
      {"_LocalCreate", LocalCreate},
      {"_OtherCreate", OtherCreate},
      {"_TarvoCreate", TarvoCreate},
  };
  return kOperations;
}

}  // namespace qmx
