/*
 * Hands a named request, with this handler, to the creation family's own operation table.
 */
#include "dbserver/runner/db_create.h"

namespace qmx {

bool TDBCreate::CallOperation(std::string_view proc, const OperationRequest& request) {
  return CallRegisteredOperation(Operations(), *this, proc, request);
}

}  // namespace qmx
