/*
 * Answers the case search, the frame view of one case and the printed list, each with rows in the
 * result file and fields in the reply. The search also delivers the frame data of its first case,
 * through the same WriteSuitFrameData as the frame view. The memory table of `db` is shared
 * working state: the search fills it, and the related-case step of WriteSuitFrameData fills it
 * again, so values needed later are copied out first.
 */
#include "dbserver/ops/cases/suit_lists.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/settings_store.h"
#include "dbserver/ops/cases/suit_frame_data.h"
#include "dbserver/ops/cases/suit_print_list.h"
#include "dbserver/ops/cases/suit_search.h"
#include "dbserver/ops/shared/visibility_filter.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// Every case column and the latest progress entry with its date.
constexpr SqlFixed kFoundSuits =
    "select A.*, case when A.moti_date is null or A.moti_date = '' then A.moti_subject "
    "else concat(A.moti_subject, '(', A.moti_date, ')') end as moti from tbl_suits A where ";

// The keys of the first found case, read before the table goes into the file.
struct FirstSuit {
  std::string suit_key;
  std::string cl_key;
  std::string work_key;
};

std::optional<FirstSuit> FirstRow(const MemoryTable& table) {
  if (table.RowCount() == 0) return std::nullopt;
  // A column that the table lacks reads as empty text.
  const auto text = [&table](std::string_view column) {
    const std::optional<size_t> field = table.FieldIndex(column);
    return field ? table.GetText(0, *field) : std::string();
  };
  return FirstSuit{text("suit_key"), text("cl_key"), text("work_key")};
}

}  // namespace

void FindSuits(TDBUse& db, const OperationRequest& request) {
  SqlCondition where = SuitSearchCondition(request);
  where.And(VisibilityFilter(db.Session(), request.Get("write_user"), VisibilityList::kSuits));
  // The sort decides whose frame data follows: of cases with suit_no 7, 9 and 8, case 9 becomes
  // row 0.
  db.FillTable(kFoundSuits + where.text + " order by A.suit_no desc", where.params);
  const std::optional<FirstSuit> first = FirstRow(db.Table());
  FieldList reply;
  // The found cases go into the result file before the frame sections appended below.
  reply.Set("Suits", std::to_string(db.Result().AppendSection(db.Table())));
  // A search without a match replies with Suits alone.
  if (first) {
    reply.Set("suit_key", first->suit_key);
    reply.Set("cl_key", first->cl_key);
    reply.Set("work_key", first->work_key);
    WriteSuitFrameData(db, reply, first->suit_key, first->cl_key, first->work_key);
  }
  db.Answer(reply.Text());
}

void ViewFramesData(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  WriteSuitFrameData(db, reply, request.Get("suit_key"), request.Get("cl_key"),
                     request.Get("work_key"));
  db.Answer(reply.Text());
}

// The list is the result file's only section; the reply carries the
// heading values back as received.
void PrSuitsList(TDBUse& db, const OperationRequest& request) {
  // Only the exact text DESC asks for descending order; any other SortOption passes false.
  FillSuitPrintList(db.Session(), db.Table(), request.ListEntries("suit_key"),
                    request.Get("SortField"), request.Get("SortOption") == "DESC");
  db.Result().AppendSection(db.Table());
  FieldList reply;
  for (std::string_view name : {"firm", "owner", "tnum", "nyear", "year"})
    reply.Set(name, request.Get(name));
  db.Answer(reply.Text());
}

}  // namespace qmx
