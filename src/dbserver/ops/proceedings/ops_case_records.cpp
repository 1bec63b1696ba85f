/*
 * Binds operation names to the functions for case records and case documents, and hands the table
 * out as a span.
 */
#include "dbserver/ops/proceedings/ops_case_records.h"

#include "dbserver/ops/proceedings/case_documents.h"
#include "dbserver/ops/proceedings/case_records_rows.h"
#include "dbserver/ops/proceedings/motion_subjects.h"

namespace qmx {
namespace {

constexpr CaseRecordKind kProc = CaseRecordKind::kProcedure;
constexpr CaseRecordKind kPrep = CaseRecordKind::kPreparation;
constexpr CaseRecordKind kRela = CaseRecordKind::kRelatedCase;

// DeleteForm sets the form here and also picks the branch in DeleteCaseRecords, so the declared
// form and the way keys are read agree: kFields for _delPrep, kKeyLines for _delProc and _delRela.
constexpr OperationEntry<TDBUse> kCaseRecordOperations[] = {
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

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const OperationEntry<TDBUse>> CaseRecordOperations() {
  return kCaseRecordOperations;
}

}  // namespace qmx
