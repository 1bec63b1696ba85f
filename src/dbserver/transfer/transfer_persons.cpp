// Persons with their agent and contact, then the further agents.
#include <map>
#include <string>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/number_format.h"
#include "dbserver/transfer/source_rows.h"
#include "dbserver/transfer/transfer_steps.h"
#include "sql/column_values.h"

namespace qmx {
namespace {

constexpr SqlFixed kPersonColumns[] = {
    "per_id", "pkind",  "name",  "num",    "addr",   "post", "brtype", "brname", "brpost", "braddr",
    "matype", "maname", "manum", "mapost", "maaddr", "tel1", "tel2",   "fax",    "email"};

constexpr SqlFixed kAgentColumns[] = {"per_id", "mtype", "mname", "mnum", "maddr", "mpost"};

// The earlier program's person kinds; any other number is a kind it never
// wrote, kept as "other".
std::string PersonKind(std::string_view pkind) {
  static const std::string kIndividual = Ko("개인");
  static const std::string kCorporation = Ko("법인");
  static const std::string kBranch = Ko("법인(지점)");
  static const std::string kGroup = Ko("기타단체");
  static const std::string kOther = Ko("기타");
  switch (WholeNumber(pkind).value_or(-1)) {
    case 0:
    case 1:
      return kIndividual;
    case 2:
      return kCorporation;
    case 3:
      return kBranch;
    case 4:
      return kGroup;
    default:
      return kOther;
  }
}

void InsertPerson(TransferRun& run, const SourceRow& row) {
  const std::string& per_id = row["per_id"];
  TargetRow person;
  person.Text("per_key", per_id)
      .Text("per_kind", PersonKind(row["pkind"]))
      .Text("per_name", row["name"])
      .Text("per_num", row["num"])
      .Text("per_addr_1", row["addr"])
      .Text("per_post", row["post"])
      .Text("branch_kind", row["brtype"])
      .Text("branch_name", row["brname"])
      .Text("branch_post", row["brpost"])
      .Text("branch_addr_1", row["braddr"])
      .Dated(run.today);
  run.target.Insert("tbl_person", person);
  run.known.AddPerson(per_id);
}

// The person's agent: its branch's when it names a branch, else its own.
void InsertPersonAgent(TransferRun& run, const SourceRow& row) {
  std::string_view kind;
  if (!row["brname"].empty()) {
    kind = "branch";
  } else if (!row["maname"].empty()) {
    kind = "per";
  } else {
    return;
  }
  const std::string agent_key = NewGuidText();
  TargetRow agent;
  agent.Text("per_key", row["per_id"])
      .Text("agent_key", agent_key)
      .Text("agent_kind", kind)
      .Text("agent_enti", row["matype"])
      .Text("agent_name", row["maname"])
      .Text("agent_num", row["manum"])
      .Text("agent_post", row["mapost"])
      .Text("agent_addr_1", row["maaddr"])
      .Dated(run.today);
  run.target.Insert("tbl_per_agent", agent);
  run.known.AddAgent(row["maname"], row["manum"], agent_key);
}

void InsertPersonContact(TransferRun& run, const SourceRow& row) {
  if (row["tel1"].empty() && row["tel2"].empty()) return;
  const std::string work_key = NewGuidText();
  TargetRow contact;
  contact.Text("per_key", row["per_id"])
      .Text("work_key", work_key)
      .Text("work_mobile", row["tel1"])
      .Text("work_phone", row["tel2"])
      .Text("work_fax", row["fax"])
      .Text("work_email", row["email"])
      .Dated(run.today);
  run.target.Insert("tbl_per_work", contact);
  run.known.AddContact(row["per_id"], work_key);
}

// The columns that an agent takes from a TB_MPER_SUB row, new or known.
template <typename Row>
void AddAgentDetails(Row& row, const SourceRow& source) {
  row.Add("agent_enti", SqlParam::Text(source["mtype"]));
  row.Add("agent_name", SqlParam::Text(source["mname"]));
  row.Add("agent_num", SqlParam::Text(source["mnum"]));
  row.Add("agent_addr_1", SqlParam::Text(source["maddr"]));
  row.Add("agent_post", SqlParam::Text(source["mpost"]));
}

}  // namespace

void TransferPersons(TransferRun& run) {
  const SourceRows rows(run.source, "TB_MPERSON", kPersonColumns);
  for (size_t i = 0; i < rows.size(); ++i) {
    const SourceRow row = rows[i];
    if (row["per_id"].empty() || run.known.HasPerson(row["per_id"])) continue;
    InsertPerson(run, row);
    InsertPersonAgent(run, row);
    InsertPersonContact(run, row);
  }
}

// An agent already known by name and number takes the row's details and
// loses its kind; any other becomes a new agent of the person.
void TransferAgents(TransferRun& run) {
  const SourceRows rows(run.source, "TB_MPER_SUB", kAgentColumns);
  // The updates wait until the new agents have been sent; a later row for
  // the same agent replaces an earlier one's details, as it would in turn.
  std::map<std::string, ColumnValues> updates;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SourceRow row = rows[i];
    if (const auto agent_key = run.known.FindAgent(row["mname"], row["mnum"])) {
      ColumnValues details;
      AddAgentDetails(details, row);
      details.Add("agent_kind", SqlParam::Null());
      updates.insert_or_assign(*agent_key, std::move(details));
      continue;
    }
    const std::string agent_key = NewGuidText();
    TargetRow agent;
    agent.Text("per_key", row["per_id"]).Text("agent_key", agent_key).Text("agent_kind", "per");
    AddAgentDetails(agent, row);
    agent.Dated(run.today);
    run.target.Insert("tbl_per_agent", agent);
    run.known.AddAgent(row["mname"], row["mnum"], agent_key);
  }
  run.target.Flush();
  for (const auto& [agent_key, details] : updates)
    details.Update(run.target.Session(), "tbl_per_agent", "agent_key", agent_key);
}

}  // namespace qmx
