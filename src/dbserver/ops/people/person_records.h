// The record writes of the two address books: a person with its
// representatives, a client, and the contacts of either. The directory
// operations and the case-party operations share them.
//
// Every write binds the request's like-named fields and dates the row today.
// A write whose statement the server refuses stops there, keeps the rows it
// wrote before, and lets the operation go on to its usual answer: the clients
// wait for that answer whatever became of the record.
#pragma once

#include <string_view>

#include "common/field_list.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

// Where the contacts of a person or a client live and how they name their owner.
struct ContactOwner {
  SqlFixed table;
  SqlFixed key_column;
};

inline constexpr ContactOwner kPersonContacts{"tbl_per_work", "per_key"};
inline constexpr ContactOwner kClientContacts{"tbl_client_work", "cl_key"};

// Repeats the request's work_name, work_phone, work_fax, work_mobile,
// work_position and work_dept, as the add and edit replies do.
void EchoContactFields(FieldList& reply, const FieldList& request);

// The person row `per_key`, then its representatives of the groups "per"
// and "branch".
void InsertPerson(MySqlSession& session, const FieldList& request, std::string_view per_key);
// Sets the person row `per_key` (its key and creation date stay), then
// replaces all its representatives with those of the request.
void UpdatePerson(MySqlSession& session, const FieldList& request, std::string_view per_key);

void InsertClient(MySqlSession& session, const FieldList& request, std::string_view cl_key);
// Sets the client row named by the request's cl_key; cl_memo is stored as it
// arrives, where the insert unpacks it.
void UpdateClient(MySqlSession& session, const FieldList& request);

void InsertContact(MySqlSession& session, const ContactOwner& owner, const FieldList& request,
                   std::string_view owner_key, std::string_view work_key);
void UpdateContact(MySqlSession& session, const ContactOwner& owner, const FieldList& request,
                   std::string_view work_key);

}  // namespace qmx
