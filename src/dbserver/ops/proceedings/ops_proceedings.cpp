#include "dbserver/ops/proceedings/ops_proceedings.h"

#include "dbserver/ops/proceedings/case_documents.h"
#include "dbserver/ops/proceedings/case_records_rows.h"
#include "dbserver/ops/proceedings/deadlines.h"
#include "dbserver/ops/proceedings/hearings.h"
#include "dbserver/ops/proceedings/motion_subjects.h"
#include "dbserver/ops/proceedings/proceeding_imports.h"
#include "dbserver/ops/proceedings/progress_entries.h"

namespace qmx {
namespace {

constexpr CaseRecordKind kProc = CaseRecordKind::kProcedure;
constexpr CaseRecordKind kPrep = CaseRecordKind::kPreparation;
constexpr CaseRecordKind kRela = CaseRecordKind::kRelatedCase;

constexpr OperationEntry<TDBUse> kOperations[] = {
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
    {"_addProc", AddCaseRecordOf<kProc>},
    {"_editProc", EditCaseRecordOf<kProc>},
    {.name = "_delProc", .run = DeleteCaseRecordsOf<kProc>, .form = DeleteForm(kProc)},
    {"_addPrep", AddCaseRecordOf<kPrep>},
    {"_editPrep", EditCaseRecordOf<kPrep>},
    {.name = "_delPrep", .run = DeleteCaseRecordsOf<kPrep>, .form = DeleteForm(kPrep)},
    {"_addRela", AddCaseRecordOf<kRela>},
    {"_editRela", EditCaseRecordOf<kRela>},
    {.name = "_delRela", .run = DeleteCaseRecordsOf<kRela>, .form = DeleteForm(kRela)},
    {"_addFile", AddCaseDocument},
    {"_editFile", EditCaseDocument},
    {.name = "_delFile", .run = DeleteCaseDocuments, .form = RequestForm::kKeyLines},
    {"_getSaveFileSuit", OpenCaseDocument},
    {"_getMotiSubject", GetMotiSubject},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> ProceedingOperations() {
  return kOperations;
}

}  // namespace qmx
