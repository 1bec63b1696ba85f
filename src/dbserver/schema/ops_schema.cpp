// The operations of the DBCreate family, one table.
#include "dbserver/runner/db_create.h"
#include "dbserver/schema/database_creation.h"

namespace qmx {
namespace {

// Every creation answers with one word, and fails with its own.
constexpr std::string_view kMadeDataBase = "makeDataBase";
constexpr std::string_view kErrorSql = "ErrorSQL";

}  // namespace

std::span<const OperationEntry<TDBCreate>> TDBCreate::Operations() {
  static constexpr OperationEntry<TDBCreate> kOperations[] = {
      {"_LocalCreate", LocalCreate, kMadeDataBase, kErrorSql},
      {"_OtherCreate", OtherCreate, kMadeDataBase, kErrorSql},
      {"_TarvoCreate", TarvoCreate, kMadeDataBase, kErrorSql},
  };
  return kOperations;
}

}  // namespace qmx
