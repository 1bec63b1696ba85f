/*
 * Lists the operations on the items of a case and pairs each name with the function that runs it.
 * Six kinds of item share the templates AddItemOf, EditItemOf and DeleteItemsOf, with the kind as
 * template argument. Imports, documents, subjects and the summary refresh have functions of their
 * own.
 */
#include "dbserver/ops/proceedings/ops_proceedings.h"

#include "dbserver/ops/dated_items/dated_items.h"
#include "dbserver/ops/proceedings/case_documents.h"
#include "dbserver/ops/proceedings/motion_subjects.h"
#include "dbserver/ops/proceedings/nightly_refresh.h"
#include "dbserver/ops/proceedings/proceeding_imports.h"

namespace qmx {
namespace {

// These have to be compile-time constants to serve as template arguments. In a delete entry the
// same kind must appear in both .run and .form.
constexpr DatedItemKind kJudg = DatedItemKind::kHearing;
constexpr DatedItemKind kUnch = DatedItemKind::kDeadline;
constexpr DatedItemKind kMoti = DatedItemKind::kProgressEntry;
constexpr DatedItemKind kProc = DatedItemKind::kProcedure;
constexpr DatedItemKind kPrep = DatedItemKind::kPreparation;
constexpr DatedItemKind kRela = DatedItemKind::kRelatedCase;

// _delFile states kKeyLines because DeleteCaseDocuments reads its keys with KeyLines. Entries with
// just a name and a function keep the default form.
constexpr OperationEntry<TDBUse> kOperations[] = {
    {"_addJudg", AddItemOf<kJudg>},
    {"_editJudg", EditItemOf<kJudg>},
    {.name = "_delJudg", .run = DeleteItemsOf<kJudg>, .form = DeleteForm(kJudg)},
    {"_addUnch", AddItemOf<kUnch>},
    {"_editUnch", EditItemOf<kUnch>},
    {.name = "_delUnch", .run = DeleteItemsOf<kUnch>, .form = DeleteForm(kUnch)},
    {"_addMoti", AddItemOf<kMoti>},
    {"_editMoti", EditItemOf<kMoti>},
    {.name = "_delMoti", .run = DeleteItemsOf<kMoti>, .form = DeleteForm(kMoti)},
    {"_JudgDataChange", JudgDataChange},
    {"_addJudgSaList", AddJudgSaList},
    {"_addJudgSaSch", AddJudgSaSch},
    {"_addFilesSaList", AddFilesSaList},
    {"_addFilesSaSch", AddFilesSaSch},
    {"_addProc", AddItemOf<kProc>},
    {"_editProc", EditItemOf<kProc>},
    {.name = "_delProc", .run = DeleteItemsOf<kProc>, .form = DeleteForm(kProc)},
    {"_addPrep", AddItemOf<kPrep>},
    {"_editPrep", EditItemOf<kPrep>},
    {.name = "_delPrep", .run = DeleteItemsOf<kPrep>, .form = DeleteForm(kPrep)},
    {"_addRela", AddItemOf<kRela>},
    {"_editRela", EditItemOf<kRela>},
    {.name = "_delRela", .run = DeleteItemsOf<kRela>, .form = DeleteForm(kRela)},
    {"_addFile", AddCaseDocument},
    {"_editFile", EditCaseDocument},
    {.name = "_delFile", .run = DeleteCaseDocuments, .form = RequestForm::kKeyLines},
    {"_getSaveFileSuit", OpenCaseDocument},
    {"_getMotiSubject", GetMotiSubject},
};

}  // namespace

// Returns a view of the static table, not a copy, so callers may keep it.
std::span<const OperationEntry<TDBUse>> ProceedingOperations() {
  return kOperations;
}

}  // namespace qmx
