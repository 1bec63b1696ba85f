// The steps of a transfer from the earlier ISAM tables, in the order they
// run: each reads its source table from its first row to its last, skips
// what the office database holds already, and queues its rows on the
// writer; the caller sends them and commits once all steps are done.
#pragma once

#include <string>

#include "dbserver/transfer/target_index.h"
#include "dbserver/transfer/target_writer.h"
#include "sql/isam_store.h"

namespace qmx {

struct TransferRun {
  IsamStore& source;
  TargetWriter& target;
  TargetIndex& known;
  std::string today;  // write_date and edit_date of every row
};

void TransferPersons(TransferRun& run);        // TB_MPERSON
void TransferAgents(TransferRun& run);         // TB_MPER_SUB
void TransferCases(TransferRun& run);          // TB_MINSA with parties and dates
void TransferHearings(TransferRun& run);       // TB_GIIL
void TransferCaseDocuments(TransferRun& run);  // TB_MINCASE
void TransferClients(TransferRun& run);        // TB_CLIENT

}  // namespace qmx
