#include "dbserver/runner/db_use_isam.h"

#include "dbserver/isam/ops_isam_lookups.h"
#include "dbserver/isam/ops_isam_options.h"
#include "dbserver/isam/ops_isam_templates.h"
#include "sql/fill_from_query.h"

namespace qmx {
namespace {

constexpr OperationEntry<TDBUseIsam> kIsamOperations[] = {
    {"_getAddr", GetAddr},
    {"_getbValue", GetbValue},
    {"_getGubn", GetGubn},
    {"_GetLinkWeb", GetLinkWeb},
    {"_DocView", DocView},
    // Both fetches answer alike: the client saves the file they bring.
    {.name = "_DocGet", .run = DocGet, .answer = "getDocFile"},
    {.name = "_DocGetFile", .run = DocGetFile, .answer = "getDocFile"},
    {"_DocAdd", DocAdd},
    {"_DocEdit", DocEdit},
    {"_DocDel", DocDel},
    {"_GetOption", GetOption},
    {"_SetOption", SetOption},
};

}  // namespace

bool TDBUseIsam::CallOperation(std::string_view proc, const OperationRequest& request) {
  return CallRegisteredOperation(Operations(), *this, proc, request);
}

IsamStore& TDBUseIsam::Store() {
  if (context_.isam == nullptr) throw IsamError("the ISAM store is not open");
  return *context_.isam;
}

uint64_t TDBUseIsam::AppendQuerySection(const SqlText& sql, std::span<const SqlParam> params) {
  FillFromQuery fill(table_);
  Store().Query(sql, params, fill);
  return result_.AppendSection(table_);
}

std::span<const OperationEntry<TDBUseIsam>> TDBUseIsam::Operations() {
  return kIsamOperations;
}

}  // namespace qmx
