/*
 * Maps the register's request names to the functions that carry them out.
 */
#include "dbserver/ops/register/ops_register.h"

#include "dbserver/ops/register/register_entries.h"
#include "dbserver/ops/register/register_print_list.h"
#include "dbserver/ops/register/register_views.h"

namespace qmx {
namespace {

// Entries without .form or .answer keep the defaults of OperationEntry; _DelBooks asks for key
// lines because its request lists entry keys.
constexpr OperationEntry<TDBUse> kOperations[] = {
    {"_AddBooks", AddBooks},
    {"_EditBooks", EditBooks},
    {.name = "_DelBooks", .run = DelBooks, .form = RequestForm::kKeyLines},
    {"_findBooks", FindBooks},
    {"_findBooksData", FindBooksData},
    {"_viewBooksData", ViewBooksData},
    {"_findSuitBookRst", FindSuitBookRst},
    {.name = "_PrBooksList", .run = PrBooksList, .answer = "getDbData"},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> RegisterOperations() {
  return kOperations;
}

}  // namespace qmx
