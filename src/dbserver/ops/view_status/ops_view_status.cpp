/*
 * Ties request names to the view-status handlers and hands the table out as a span.
 */
#include "dbserver/ops/view_status/ops_view_status.h"

#include "dbserver/ops/view_status/view_status_entries.h"

namespace qmx {
namespace {

// The deletes are marked kKeyLines to match their handlers, which read request.KeyLines().
// _delRelaVS sets its answer name explicitly, to delSuitVS.
constexpr OperationEntry<TDBUse> kOperations[] = {
    {"_addViewStatus", AddViewStatusOperation},
    {.name = "_delSuitVS", .run = DelSuitVS, .form = RequestForm::kKeyLines},
    {.name = "_delRelaVS", .run = DelRelaVS, .answer = "delSuitVS", .form = RequestForm::kKeyLines},
    {.name = "_delViewVS", .run = DelViewVS, .form = RequestForm::kKeyLines},
    {.name = "_delAlertVS", .run = DelAlertVS, .form = RequestForm::kKeyLines},
    {"_findViewStatus", FindViewStatus},
    {"_getBetweenDateVS", GetBetweenDateVS},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> ViewStatusOperations() {
  return kOperations;
}

}  // namespace qmx
