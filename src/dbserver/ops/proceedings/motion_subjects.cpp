#include "dbserver/ops/proceedings/motion_subjects.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/settings_store.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// A reply key with the table and column of the subjects it lists.
struct SubjectList {
  std::string_view name;
  SqlFixed table;
  SqlFixed column;
};

constexpr SubjectList kSubjectLists[] = {
    {"Moti", "tbl_motion_suit", "subject"},
    {"Judg", "tbl_judg_fixed", "judg_kind"},
    {"Unch", "tbl_unch_fixed", "unch_kind"},
};

// The items of a "%" list, each split again at blanks: the client's
// standard subjects are compared word by word, so a standard "변론 기일"
// also keeps a bare "변론" out of the list.
std::vector<std::string> StandardSubjects(const OperationRequest& request, std::string_view name) {
  std::vector<std::string> items;
  for (const std::string& entry : request.ListEntries(name)) {
    for (const std::string& word : SplitList(entry, ' ')) {
      if (!word.empty()) items.push_back(word);
    }
  }
  return items;
}

// The distinct subjects in use that are not standard, ascending, joined
// with "%".
std::string OtherSubjects(TDBUse& db, const SubjectList& list,
                          const std::vector<std::string>& standard) {
  SqlCondition where{list.column + " is not null and " + list.column + " <> ''", {}};
  if (!standard.empty()) {
    const SqlCondition listed = InList(list.column, standard);
    where.And({"not (" + listed.text + ")", listed.params});
  }
  const SqlResult used =
      db.Session().Query("select distinct " + list.column + " from " + list.table + " where " +
                             where.text + " order by " + list.column,
                         where.params);
  std::string joined;
  for (size_t row = 0; row < used.rows.size(); ++row) {
    if (row > 0) joined += '%';
    joined += ColumnText(used, row, list.column.view());
  }
  return joined;
}

}  // namespace

void GetMotiSubject(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  for (const SubjectList& list : kSubjectLists) {
    const std::string requested = request.Get(list.name);
    const std::string others = OtherSubjects(db, list, StandardSubjects(request, list.name));
    reply.Set(list.name, others.empty() ? requested : others + "%" + requested);
  }
  db.Answer(reply.Text());
}

}  // namespace qmx
