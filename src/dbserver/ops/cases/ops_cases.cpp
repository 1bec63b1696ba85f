/*
 * Binds the operation names of the cases area to their handlers in one constant table and hands it
 * out as a span.
 */
#include "dbserver/ops/cases/ops_cases.h"

#include "dbserver/ops/cases/case_parties.h"
#include "dbserver/ops/cases/suit_lists.h"
#include "dbserver/ops/cases/suits.h"

namespace qmx {
namespace {

// DelSuitPer reads request.KeyLines(), hence the kKeyLines form of its entry; entries that leave
// out form or answer take the defaults of OperationEntry.
constexpr OperationEntry<TDBUse> kOperations[] = {
    {"_addSuitPer", AddSuitPer},
    {"_editSuitPer", EditSuitPer},
    {.name = "_delSuitPer", .run = DelSuitPer, .form = RequestForm::kKeyLines},
    {"_viewSuitPer", ViewSuitPer},
    {"_findSuitClients", FindSuitClients},
    {"_viewSuitClients", ViewSuitClients},
    {"_rstSuitClient", RstSuitClient},
    {"_delSuitClient", DelSuitClient},
    {"_addSuits", AddSuits},
    {"_editSuits", EditSuits},
    {"_editSuitPerson", EditSuitPerson},
    {"_viewSuits", ViewSuits},
    {.name = "_delSuits", .run = DelSuits, .form = RequestForm::kKeyLines},
    {"_OpenSuits", OpenSuits},
    {"_findSuits", FindSuits},
    {"_viewFramesData", ViewFramesData},
    {.name = "_PrSuitsList", .run = PrSuitsList, .answer = "getDbData"},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> CaseOperations() {
  // The table has static storage, so the span stays valid after the return.
  return kOperations;
}

}  // namespace qmx
