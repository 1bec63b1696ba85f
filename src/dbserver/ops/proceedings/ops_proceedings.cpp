#include "dbserver/ops/proceedings/ops_proceedings.h"

#include "dbserver/ops/proceedings/deadlines.h"
#include "dbserver/ops/proceedings/hearings.h"
#include "dbserver/ops/proceedings/proceeding_imports.h"
#include "dbserver/ops/proceedings/progress_entries.h"

namespace qmx {
namespace {

constexpr OperationEntry<TDBUse> kProceedingOperations[] = {
    {"_addJudg", AddJudg},
    {"_editJudg", EditJudg},
    {.name = "_delJudg", .run = DelJudg, .form = RequestForm::kKeyLines},
    {"_addUnch", AddUnch},
    {"_editUnch", EditUnch},
    {.name = "_delUnch", .run = DelUnch, .form = RequestForm::kKeyLines},
    {"_addMoti", AddMoti},
    {"_editMoti", EditMoti},
    {.name = "_delMoti", .run = DelMoti, .form = RequestForm::kKeyLines},
    {"_JudgDataChange", JudgDataChange},
    {"_addJudgSaList", AddJudgSaList},
    {"_addJudgSaSch", AddJudgSaSch},
    {"_addFilesSaList", AddFilesSaList},
    {"_addFilesSaSch", AddFilesSaSch},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> ProceedingOperations() {
  return kProceedingOperations;
}

}  // namespace qmx
