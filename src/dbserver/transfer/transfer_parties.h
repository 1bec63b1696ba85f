// The parties of a case carried over from its TB_MINSA row: client,
// opposing party and related party, each either the persons that TB_SAMPER
// links to the case in that role or, without such links, a new person made
// from the party columns of the case row.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dbserver/transfer/source_rows.h"
#include "dbserver/transfer/transfer_steps.h"

namespace qmx {

// The links of TB_SAMPER and the delivery addresses of TB_PERSON, read once.
class PartySources {
 public:
  explicit PartySources(IsamStore& source);

  // The persons linked to the case in the role, in table order.
  const std::vector<std::string>* Linked(const std::string& sa_key,
                                         const std::string& mp_type) const;
  // spost and saddr of the person's first TB_PERSON row; nothing when none.
  const std::pair<std::string, std::string>* Delivery(const std::string& per_id) const;

 private:
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> links_;
  std::map<std::string, std::pair<std::string, std::string>> deliveries_;
};

// The TB_MINSA columns that the parties read.
std::vector<SqlFixed> PartyColumns();

// "<status> <name>" of the client (`client` true) or the opposing party.
std::string PartySummary(const SourceRow& case_row, bool client);

void InsertCaseParties(TransferRun& run, const PartySources& sources, const SourceRow& case_row);

}  // namespace qmx
