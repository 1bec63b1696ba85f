// The reads that show an address-book entry: a person's fields, the fields of
// one contact of a person or client, a person's representatives, and the
// contacts and cases of an entry as result sections. The person, client and
// case-party operations share them.
#pragma once

#include <string_view>

#include "common/field_list.h"
#include "dbserver/ops/people/person_records.h"
#include "dbserver/runner/db_use.h"
#include "sql/sql_text.h"

namespace qmx {

// An address book as its entries' contacts and cases are listed.
struct DirectoryCases {
  ContactOwner contacts;
  // The cases of an entry and of one contact, the entry's or the contact's
  // key bound to the one "?".
  SqlFixed cases_of_entry;
  SqlFixed cases_of_contact;
};

// A person's cases are those in which it is a party, once per party.
inline constexpr DirectoryCases kPersonCases{
    kPersonContacts,
    "select S.* from tbl_suits S join tbl_suit_per P on P.suit_key = S.suit_key "
    "where P.per_key = ?",
    "select S.* from tbl_suits S join tbl_suit_per P on P.suit_key = S.suit_key "
    "where P.work_key = ?"};
// A client's cases are those linked to it.
inline constexpr DirectoryCases kClientCases{kClientContacts,
                                             "select * from tbl_suits where cl_key = ?",
                                             "select * from tbl_suits where work_key = ?"};

// The fields of the person `per_key` (per_key, per_kind, per_name, ... the
// tax fields); false, writing nothing, when there is no such person.
bool WritePersonFields(MySqlSession& session, FieldList& reply, std::string_view per_key);

// The fields of the contact `work_key` (work_key, work_name, ... work_homep)
// when the entry `owner_key` has it; nothing for an empty `work_key`.
void WriteContactFields(MySqlSession& session, FieldList& reply, const ContactOwner& owner,
                        std::string_view owner_key, std::string_view work_key);

// The representatives of the person, those of the person itself (section
// "per") and those of its branch (section "branch"), all columns.
void AppendRepresentativeSections(TDBUse& db, FieldList& reply, std::string_view per_key);

// All contacts of the entry (section "Work"), then its cases (section "Suits").
void AppendContactsAndCases(TDBUse& db, FieldList& reply, const DirectoryCases& directory,
                            std::string_view entry_key);

// The cases of one contact (section "Suits").
void AppendCasesOfContact(TDBUse& db, FieldList& reply, const DirectoryCases& directory,
                          std::string_view work_key);

}  // namespace qmx
