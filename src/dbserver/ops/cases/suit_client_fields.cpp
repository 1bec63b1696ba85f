/*
 * Looks up a client entry and then a contact, each by its own key, and copies the found columns
 * into the reply. The lookups are independent: an entry that is not found does not keep the
 * contact from being written.
 */
#include "dbserver/ops/cases/suit_client_fields.h"

#include <array>

#include "sql/result_columns.h"

namespace qmx {
namespace {

// A name added here or to kContactColumns must also join the matching select below.
constexpr std::array<std::string_view, 4> kClientColumns = {"cl_kind", "cl_name", "cl_addr_1",
                                                            "cl_addr_2"};
constexpr std::array<std::string_view, 8> kContactColumns = {
    "work_name",     "work_phone",  "work_fax",   "work_dept",
    "work_position", "work_mobile", "work_email", "work_key"};

}  // namespace

void WriteSuitClientFields(MySqlSession& session, FieldList& reply, std::string_view cl_key,
                           std::string_view work_key) {
  const SqlParam client[] = {SqlParam::Text(cl_key)};
  const SqlResult entry = session.Query(
      "select cl_kind, cl_name, cl_addr_1, cl_addr_2 from tbl_client where cl_key = ?", client);
  if (!entry.rows.empty()) WriteColumns(reply, entry, 0, kClientColumns, kClientColumns);
  // An empty work_key means no contact to show, which spares the second query.
  if (work_key.empty()) return;
  const SqlParam contact[] = {SqlParam::Text(work_key)};
  const SqlResult work = session.Query(
      "select work_name, work_phone, work_fax, work_dept, work_position, work_mobile, "
      "work_email, work_key from tbl_client_work where work_key = ?",
      contact);
  if (!work.rows.empty()) WriteColumns(reply, work, 0, kContactColumns, kContactColumns);
}

}  // namespace qmx
