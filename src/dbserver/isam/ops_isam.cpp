// The operations of the DBUseIsam family over the reference store, one table.
#include "dbserver/isam/ops_isam_lookups.h"
#include "dbserver/isam/ops_isam_options.h"
#include "dbserver/isam/ops_isam_templates.h"
#include "dbserver/runner/db_use_isam.h"

namespace qmx {
namespace {

constexpr OperationEntry<TDBUseIsam> kOperations[] = {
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

std::span<const OperationEntry<TDBUseIsam>> TDBUseIsam::Operations() {
  return kOperations;
}

}  // namespace qmx
