/*
 * Carries one source file into an office database inside a single transaction. The index of what
 * the target already holds is loaded before the first step, and all steps share one TransferRun.
 * The success answer comes last, after the commit, so an exception anywhere earlier leaves the
 * reply at its error status.
 */
#include <filesystem>
#include <stdexcept>

#include "common/day_number.h"
#include "dbserver/transfer/target_index.h"
#include "dbserver/transfer/target_writer.h"
#include "dbserver/transfer/transfer_operations.h"
#include "dbserver/transfer/transfer_steps.h"
#include "dbserver/transfer/transfer_target.h"
#include "sql/isam_store.h"
#include "sql/sql_transaction.h"

namespace qmx {
namespace {

constexpr std::string_view kSourceFile = "Soc.db";

// The source file in the request's folder. A folder that is not absolute
// would be taken relative to wherever the server happens to run.
std::filesystem::path SourceFile(const std::string& soc_dir) {
  const std::filesystem::path folder(soc_dir);
  if (!folder.is_absolute()) throw std::runtime_error("the source folder is not an absolute path");
  return folder / kSourceFile;
}

}  // namespace

void IsamToMySql(TDBTransfer& transfer, const OperationRequest& request) {
  IsamStore source(SourceFile(request.Get("SocDir")), IsamOpen::kExisting);
  MySqlSession session;
  session.Connect(TransferTarget(transfer.Context().settings, request.Get("tarHOST"),
                                 request.Get("tarDbName")));
  SqlTransaction transaction(session);
  TargetIndex known;
  known.Load(session);
  TargetWriter target(session);
  TransferRun run{source, target, known, TodayText()};
  // The order matters: the hearings update rows of tbl_suits, and related cases are looked up
  // among the cases that TransferCases has added to the index.
  for (void (*step)(TransferRun&) : {TransferPersons, TransferAgents, TransferCases,
                                     TransferHearings, TransferCaseDocuments, TransferClients})
    step(run);
  // Batches that never filled up still hold rows; the commit would leave them out.
  target.Flush();
  transaction.Commit();
  transfer.Answer();
}

}  // namespace qmx
