// The fields that show a case's client: its client-directory entry and the
// contact chosen for the case. Shared by the case-client view and the frame
// data of a case.
#pragma once

#include <string_view>

#include "common/field_list.h"
#include "sql/mysql_session.h"

namespace qmx {

// Appends cl_kind, cl_name, cl_addr_1, cl_addr_2 of the entry `cl_key`, then,
// when `work_key` is not empty and that contact exists, work_name,
// work_phone, work_fax, work_dept, work_position, work_mobile, work_email,
// work_key. A missing row adds nothing.
void WriteSuitClientFields(MySqlSession& session, FieldList& reply, std::string_view cl_key,
                           std::string_view work_key);

}  // namespace qmx
