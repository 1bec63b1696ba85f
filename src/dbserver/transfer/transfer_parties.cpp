/*
 * Turns the party columns of a case row into rows of tbl_suit_per, driven by a table of three
 * roles. PartySources first reads the links and delivery addresses into maps, so that handling a
 * case needs only lookups. For each role InsertCaseParties then takes the linked persons if there
 * are any, else creates a person from the case row if it names one, else writes nothing. Both
 * paths start from PartyRow and add the agent, second name and delivery columns themselves.
 * Persons and contacts created here are also entered in the run's index of known keys.
 */
#include "dbserver/transfer/transfer_parties.h"

#include <array>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/wire_codec.h"

namespace qmx {
namespace {

// One party role and the TB_MINSA columns that describe its party.
struct PartyRole {
  std::string_view mp_type;  // its links in TB_SAMPER
  std::string_view word;     // req_per, in UTF-8
  int order_base;            // input_od of the n-th linked person: base + n
  // For the first two roles this equals the number of a first linked person (1000 + 0 + 1 = 1001);
  // for the third it is the bare base, 3000, while linked persons there start at 3001.
  int order_alone;           // input_od of a party made from the case row
  SqlFixed name;
  SqlFixed address;
  SqlFixed phone1;
  SqlFixed phone2;
  SqlFixed fax;
  SqlFixed agent;
  SqlFixed second_name;  // ref_suit
  SqlFixed email;        // empty: the role has none
  SqlFixed status;       // req_suit
};

// The order matters: PartySummary takes entry 0 as the client and entry 1 as the opposing party,
// and InsertCaseParties writes the roles in this order.
constexpr std::array kRoles = {
    PartyRole{"ui", "의뢰인", 1000, 1001, "ui_name1", "ui_juso", "ui_tel1", "ui_tel2", "ui_fax",
              "ui_daeri", "ui_name2", "ui_email", "ui_sangtae"},
    PartyRole{"sa", "상대방", 2000, 2001, "sang_name1", "sang_juso", "sang_tel1", "sang_tel2",
              "sang_fax", "sang_daeri", "sang_name2", "sang_email", "sang_sangtae"},
    PartyRole{"gw",
              "관계인",
              3000,
              3000,
              "gwan_name1",
              "gwan_juso",
              "gwan_tel1",
              "gwan_tel2",
              "gwan_fax",
              "gwan_daeri",
              "gwan_chamgo",
              {},
              "gwan_sangtae"},
};

constexpr SqlFixed kLinkColumns[] = {"sa_key", "mp_type", "mp_key"};
constexpr SqlFixed kDeliveryColumns[] = {"per_id", "spost", "saddr"};

// The role's req_per in code page 949, converted once.
const std::string& RoleWord(const PartyRole& role) {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> converted;
    for (const PartyRole& each : kRoles) converted.push_back(Ko(each.word));
    return converted;
  }();
  // The index is the distance of the role from the start of kRoles, so the argument must be a
  // reference to an element of that array; a copy of a PartyRole would give a meaningless
  // distance.
  return words.at(static_cast<size_t>(&role - kRoles.data()));
}

// For optional columns: an empty column name gives empty text without a row lookup, matching
// PartyColumns, which leaves such names out of the columns to read.
std::string Column(const SourceRow& row, SqlFixed column) {
  return column.view().empty() ? std::string() : row[column.view()];
}

// The columns of a party row that every party has.
TargetRow PartyRow(const TransferRun& run, const PartyRole& role, const SourceRow& case_row,
                   std::string_view per_key, std::string_view work_key, int order) {
  // agent_name, ref_suit, delivery_post and delivery_1 are left out here; each caller adds these
  // four before inserting the row.
  TargetRow party;
  party.Text("suit_per_key", NewGuidText())
      .Text("suit_key", case_row["sa_key"])
      .Text("per_key", per_key)
      .Text("work_key", work_key)
      .Text("req_per", RoleWord(role))
      .Text("req_suit", case_row[role.status.view()])
      .Add("input_od", SqlParam::Integer(order))
      .Add("agent_kind", SqlParam::Null())
      .Dated(run.today);
  return party;
}

// The persons linked to the case; only the first carries the case row's
// agent and second name and its delivery address, and only when the case
// row names the party.
void InsertLinkedParties(TransferRun& run, const PartySources& sources, const PartyRole& role,
                         const SourceRow& case_row, const std::vector<std::string>& persons) {
  const bool named = !case_row[role.name.view()].empty();
  for (size_t n = 0; n < persons.size(); ++n) {
    const std::string& per_key = persons[n];
    // Counting starts at one: the third person linked as opposing party has n = 2 and gets 2000 +
    // 2 + 1 = 2003.
    TargetRow party = PartyRow(run, role, case_row, per_key, run.known.FirstContact(per_key),
                               role.order_base + static_cast<int>(n) + 1);
    const auto* delivery = sources.Delivery(per_key);
    const bool detailed = n == 0 && named;
    // Keeps NULL apart from empty text: a first person whose case row names the party but no agent
    // gets an empty agent_name, while later persons get NULL.
    const auto text_or_null = [&](bool has, const std::string& text) {
      return has ? SqlParam::Text(text) : SqlParam::Null();
    };
    // The arguments are evaluated before text_or_null looks at its flag, so the delivery pointer
    // needs its own null test in the two delivery lines.
    party.Add("agent_name", text_or_null(detailed, Column(case_row, role.agent)))
        .Add("ref_suit", text_or_null(detailed, Column(case_row, role.second_name)))
        .Add("delivery_post", text_or_null(detailed && delivery, delivery ? delivery->first : ""))
        .Add("delivery_1", text_or_null(detailed && delivery, delivery ? delivery->second : ""));
    run.target.Insert("tbl_suit_per", party);
  }
}

// A party that no link names: a new person of kind "other" with a contact
// when the case row has a telephone number.
void InsertPartyFromCase(TransferRun& run, const PartyRole& role, const SourceRow& case_row) {
  static const std::string kOtherKind = Ko("기타");
  const std::string per_key = NewGuidText();
  TargetRow person;
  person.Text("per_key", per_key)
      .Text("per_kind", kOtherKind)
      .Text("per_name", case_row[role.name.view()])
      .Text("per_addr_1", case_row[role.address.view()])
      .Dated(run.today);
  run.target.Insert("tbl_person", person);
  run.known.AddPerson(per_key);

  // Stays empty when no contact is made, and the party row is then written with an empty work_key.
  std::string work_key;
  const std::string& phone1 = case_row[role.phone1.view()];
  const std::string& phone2 = case_row[role.phone2.view()];
  // A fax number or email alone makes no contact; they are stored only alongside a telephone
  // number. The first number goes to work_mobile, the second to work_phone.
  if (!phone1.empty() || !phone2.empty()) {
    work_key = NewGuidText();
    TargetRow contact;
    contact.Text("per_key", per_key)
        .Text("work_key", work_key)
        .Text("work_mobile", phone1)
        .Text("work_phone", phone2)
        .Text("work_fax", case_row[role.fax.view()])
        .Text("work_email", Column(case_row, role.email))
        .Dated(run.today);
    run.target.Insert("tbl_per_work", contact);
    run.known.AddContact(per_key, work_key);
  }

  TargetRow party = PartyRow(run, role, case_row, per_key, work_key, role.order_alone);
  // Unlike a linked person, this one takes the agent and second name even when they are empty, as
  // text rather than NULL. The key was generated just now, so there is no delivery address to look
  // up.
  party.Text("agent_name", case_row[role.agent.view()])
      .Text("ref_suit", case_row[role.second_name.view()])
      .Add("delivery_post", SqlParam::Null())
      .Add("delivery_1", SqlParam::Null());
  run.target.Insert("tbl_suit_per", party);
}

}  // namespace

PartySources::PartySources(IsamStore& source) {
  const SourceRows links(source, "TB_SAMPER", kLinkColumns);
  for (size_t i = 0; i < links.size(); ++i) {
    const SourceRow row = links[i];
    // The first link of a case and role creates its list, later ones append. A person linked twice
    // stays in the list twice and so yields two party rows.
    links_[{row["sa_key"], row["mp_type"]}].push_back(row["mp_key"]);
  }
  const SourceRows persons(source, "TB_PERSON", kDeliveryColumns);
  for (size_t i = 0; i < persons.size(); ++i) {
    const SourceRow row = persons[i];
    // try_emplace leaves an existing entry alone, so the first row of a per_id decides its
    // delivery address.
    deliveries_.try_emplace(row["per_id"], row["spost"], row["saddr"]);
  }
}

// Returns null when there is no link; a list that is returned has at least one person, because the
// constructor creates a list only to append to it. The pointer refers into the map and lasts as
// long as this object.
const std::vector<std::string>* PartySources::Linked(const std::string& sa_key,
                                                     const std::string& mp_type) const {
  const auto found = links_.find({sa_key, mp_type});
  return found == links_.end() ? nullptr : &found->second;
}

const std::pair<std::string, std::string>* PartySources::Delivery(const std::string& per_id) const {
  const auto found = deliveries_.find(per_id);
  return found == deliveries_.end() ? nullptr : &found->second;
}

// Gives 9 + 9 + 8 = 26 names, since the third role has no email column. sa_key is not among them,
// though InsertCaseParties reads it, so the caller has to request it as well.
std::vector<SqlFixed> PartyColumns() {
  std::vector<SqlFixed> columns;
  for (const PartyRole& role : kRoles) {
    for (SqlFixed column : {role.name, role.address, role.phone1, role.phone2, role.fax, role.agent,
                            role.second_name, role.email, role.status}) {
      if (!column.view().empty()) columns.push_back(column);
    }
  }
  return columns;
}

// The space is added even if a part is empty: no status and the name "Kim" give " Kim", and two
// empty parts give a single space.
std::string PartySummary(const SourceRow& case_row, bool client) {
  const PartyRole& role = kRoles[client ? 0 : 1];
  return std::string(Trim(case_row[role.status.view()])) + " " +
         std::string(Trim(case_row[role.name.view()]));
}

void InsertCaseParties(TransferRun& run, const PartySources& sources, const SourceRow& case_row) {
  for (const PartyRole& role : kRoles) {
    const auto* linked = sources.Linked(case_row["sa_key"], std::string(role.mp_type));
    // Links take precedence: the name in the case row creates a new person only if the role has no
    // link at all.
    if (linked != nullptr) {
      InsertLinkedParties(run, sources, role, case_row, *linked);
    } else if (!case_row[role.name.view()].empty()) {
      InsertPartyFromCase(run, role, case_row);
    }
  }
}

}  // namespace qmx
