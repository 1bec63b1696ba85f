// Clients with their contact.
#include <string>

#include "common/codepage.h"
#include "common/guid.h"
#include "dbserver/transfer/source_rows.h"
#include "dbserver/transfer/transfer_steps.h"

namespace qmx {
namespace {

// Every column that the two functions below look up by name is in this list, so a new lookup needs
// its name added here too.
constexpr SqlFixed kClientColumns[] = {"client_id", "cname", "zip",           "addr1", "addr2",
                                       "note",      "owner", "regnum",        "uptai", "jongmok",
                                       "manager",   "phone", "manager_phone", "email", "fax"};

// The client's contact is named after its manager, else after its owner
// when there is a number or address to keep; without either there is none.
void InsertClientContact(TransferRun& run, const SourceRow& row) {
  std::string_view name = row["manager"];
  if (name.empty()) {
    // Only a client without a manager has to pass this test. With manager empty, owner "Kim" and
    // just a fax, the contact is named Kim; with a manager named, a contact is inserted even if
    // every number is empty.
    if (row["phone"].empty() && row["fax"].empty() && row["email"].empty()) return;
    name = row["owner"];
  }
  TargetRow contact;
  contact.Text("cl_key", row["client_id"])
      .Text("work_key", NewGuidText())
      .Text("work_name", name)
      .Text("work_phone", row["phone"])
      .Text("work_mobile", row["manager_phone"])
      .Text("work_email", row["email"])
      .Text("work_fax", row["fax"]);
  run.target.Insert("tbl_client_work", contact);
}

}  // namespace

void TransferClients(TransferRun& run) {
  static const std::string kOther = Ko("기타");
  const SourceRows rows(run.source, "TB_CLIENT", kClientColumns);
  for (size_t i = 0; i < rows.size(); ++i) {
    const SourceRow row = rows[i];
    // Skips clients already in the office database and, since each inserted id is added to the
    // index below, also a later row that repeats a client_id: the first row wins.
    if (run.known.HasClient(row["client_id"])) continue;
    TargetRow client;
    // The source has one address per client, so addr1 and addr2 fill both the postal and the tax
    // address.
    client.Text("cl_key", row["client_id"])
        .Text("cl_kind", kOther)
        .Text("cl_name", row["cname"])
        .Text("cl_post", row["zip"])
        .Text("cl_addr_1", row["addr1"])
        .Text("cl_addr_2", row["addr2"])
        .Text("cl_memo", row["note"])
        .Text("tax_addr_1", row["addr1"])
        .Text("tax_addr_2", row["addr2"])
        .Text("tax_owner", row["owner"])
        .Text("tax_num", row["regnum"])
        .Text("tax_status", row["uptai"])
        .Text("tax_item", row["jongmok"])
        .Text("view_type", "ALL")
        .Text("write_user", "")
        .Dated(run.today);
    run.target.Insert("tbl_client", client);
    run.known.AddClient(row["client_id"]);
    // Reached only for a client inserted just now, so one that was already known gets no further
    // contact.
    InsertClientContact(run, row);
  }
}

}  // namespace qmx
