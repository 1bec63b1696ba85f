/*
 * Closes the servers, starts them again and goes back to backed-up files, all through the
 * JobContext a job brings along. The waits poll and sleep on the calling thread and break off when
 * the job is stopping. RollBack joins the two public steps: it closes, restores and then starts.
 */
#include "updater/server_steps.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "common/codepage.h"
#include "updater/updater_texts.h"

namespace qmx::up {
namespace {

// A waiting label shows one to five dots, then starts again.
constexpr int kMostDots = 5;

// The limit is counted in looks: with a limit of 1000 ms and a step of 300 ms, 1000 / 300 gives 3
// looks, so a fourth look that still finds the server alive returns false. The dots follow the
// same counter: one at look 0, five at look 4, one again at look 5.
bool WaitForClose(const JobContext& job, Server server, const std::string& cp949_label) {
  const auto looks = std::max<int64_t>(1, job.timings.close_limit / job.timings.wait_step);
  for (int64_t look = 0; job.servers.Alive(server); ++look) {
    if (look >= looks || job.Stopping()) return false;
    std::this_thread::sleep_for(job.timings.wait_step);
    job.Label(cp949_label + std::string(look % kMostDots + 1, '.'));
  }
  return true;
}

bool WaitForStart(const JobContext& job) {
  const auto give_up = std::chrono::steady_clock::now() + job.timings.start_limit;
  while (!job.servers.StartedDatabaseServerAlive()) {
    if (std::chrono::steady_clock::now() >= give_up || job.Stopping()) return false;
    std::this_thread::sleep_for(job.timings.wait_step);
  }
  return true;
}

// The new database server did not come up: the office gets the old one back.
void PutBackAndStart(const JobContext& job, InstallationBackup& backup) {
  try {
    backup.Restore();
  } catch (const std::exception& error) {
    job.Notice(Ko(kTextRestoreFailed) + error.what());
    return;
  }
  job.Notice(Ko(kTextRestoredAfterFailedStart));
  job.servers.StartDatabaseServer();
}

}  // namespace

bool CloseServers(const JobContext& job, const std::string& cp949_label) {
  if (job.servers.Alive(Server::kMessage)) {
    job.servers.Send(Server::kMessage, kTextClose);
  } else if (job.servers.Alive(Server::kDatabase)) {
    job.servers.Send(Server::kDatabase, kTextClose);
  }
  // The second wait begins only once the first server is gone, so each server has the whole limit
  // to itself.
  return WaitForClose(job, Server::kMessage, cp949_label) &&
         WaitForClose(job, Server::kDatabase, cp949_label);
}

void StartServers(const JobContext& job, bool closed, InstallationBackup& backup) {
  job.Label(Ko(kLabelStartingServers));
  ServerPrograms& servers = job.servers;
  if (closed) {
    servers.StartDatabaseServer();
    // Without a backup there is no wait, as there is nothing to go back to. WaitForStart also
    // returns false when the job is stopping, so Stopping is asked again to keep that from passing
    // for a failed start.
    if (backup.Exists() && !WaitForStart(job) && !job.Stopping()) PutBackAndStart(job, backup);
  } else if (servers.Alive(Server::kMessage)) {
    servers.Send(Server::kMessage, kTextComplete);
    if (!servers.Alive(Server::kDatabase)) servers.StartDatabaseServer();
  } else if (!servers.Alive(Server::kDatabase)) {
    servers.StartDatabaseServer();
  } else {
    servers.Send(Server::kDatabase, kTextStartMessageServer);
  }
}

RollbackResult RollBack(const JobContext& job, InstallationBackup& backup) {
  const std::string label = Ko(kLabelRollingBack);
  job.Label(label);
  if (!CloseServers(job, label)) return {false, Ko(kTextRollbackServersRunning)};
  RollbackResult result;
  if (!backup.Exists()) {
    result.report = Ko(kTextNoBackup);
  } else {
    try {
      backup.Restore();
      result = {true, Ko(kTextRolledBack)};
    } catch (const std::exception& error) {
      result.report = Ko(kTextRestoreFailed) + error.what();
    }
  }
  StartServers(job, true, backup);
  return result;
}

}  // namespace qmx::up
