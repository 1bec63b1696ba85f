/*
 * Drives the updater as a chain of jobs on one worker thread. A button press checks that no job is
 * running, StartJob disables the buttons and runs the job, and the function the job returns is
 * posted back to the main thread, where it reports, enables buttons and calls settled or closed.
 * The model, the failure flag and servers_closed_ are changed only there. A check that finds
 * differences leads straight into an installation.
 */
#include "updater/updater_control.h"

#include <exception>
#include <utility>

#include "common/codepage.h"
#include "updater/server_steps.h"
#include "updater/updater_texts.h"

namespace qmx::up {

// backup_ is built from parts_, which works because parts_ is declared before it.
UpdaterControl::UpdaterControl(UpdaterParts parts)
    : parts_(std::move(parts)), backup_(parts_.folders.Root()) {
  model_.status_label = Ko(kLabelInitial);
  model_.run_caption = Ko(kCaptionRunServers);
}

UpdaterControl::~UpdaterControl() {
  stopping_ = true;
  if (worker_.joinable()) worker_.join();
}

// --- what the window shows ---------------------------------------------------

void UpdaterControl::Change(const ModelChange& change) {
  UpdaterModel before = model_;
  change(model_);
  if (model_ != before) parts_.view.Show(before, model_);
}

void UpdaterControl::Report(std::string_view utf8_text, bool failure) {
  failed_ = failed_ || failure;
  parts_.view.Report(Ko(utf8_text));
}

void UpdaterControl::EnableButtons(bool run_enabled) {
  Change([run_enabled](UpdaterModel& model) {
    model.check_enabled = true;
    model.run_enabled = run_enabled;
    model.run_caption = Ko(kCaptionRunServers);
  });
}

// --- the worker ----------------------------------------------------------------

JobContext UpdaterControl::Job() {
  return JobContext{
      .servers = parts_.servers,
      .timings = parts_.timings,
      .change =
          [this](ModelChange change) {
            parts_.main_thread->Post([this, change = std::move(change)] { Change(change); });
          },
      .stopping = stopping_};
}

// A job that fails unexpectedly is reported like a file that could not be
// put in place: the file check can repair what it left.
void UpdaterControl::StartJob(std::function<std::function<void()>()> job, bool closes_updater) {
  Change([](UpdaterModel& model) {
    model.check_enabled = false;
    model.run_enabled = false;
  });
  // Assigning to a thread that is still joinable ends the program, so worker_ must have been
  // joined: PressCheck, RunServers and Rollback test joinable, and CheckEnded runs after the join
  // below.
  worker_ = std::thread([this, job = std::move(job), closes_updater] {
    std::function<void()> ended;
    try {
      ended = job();
    } catch (const std::exception& error) {
      // The text is copied, since the exception is gone when this runs on the main thread.
      ended = [this, what = std::string(error.what()), closes_updater] {
        failed_ = true;
        parts_.view.Report(Ko(kTextJobFailed) + what);
        EnableButtons(false);
        closes_updater ? parts_.closed() : parts_.settled();
      };
    }
    parts_.main_thread->Post([this, ended = std::move(ended)] {
      // The post is the worker's last step, so the join is short. It comes before ended, which may
      // start the next job, and makes what the worker wrote visible here.
      worker_.join();
      ended();
    });
  });
}

// --- start and buttons -----------------------------------------------------------

bool UpdaterControl::Start(std::string_view hand_over_name) {
  local_.FileName = parts_.folders.LocalList().string();
  local_.LoadFromFile();
  if (!hand_over_name.empty() && IsHandOverName(hand_over_name)) {
    StartInstallation(std::string(hand_over_name));
    return true;
  }
  if (!hand_over_name.empty()) {
    failed_ = true;
    parts_.view.Report(Ko(kTextBadHandOver) + std::string(hand_over_name));
  }
  EnableButtons(true);
  return false;
}

bool UpdaterControl::PressCheck() {
  if (!model_.check_enabled || worker_.joinable()) return false;
  StartJob([this] {
    const JobContext job = Job();
    const CheckOutcome outcome = TFileTest(job, parts_.folders, parts_.source, local_).Run();
    return [this, outcome] { CheckEnded(outcome); };
  });
  return true;
}

bool UpdaterControl::PressRunServers() {
  return model_.run_enabled && RunServers();
}

bool UpdaterControl::RunServers() {
  if (worker_.joinable()) return false;
  StartJob(
      [this] {
        // Read on the worker without a lock: servers_closed_ changes only in InstallationEnded,
        // which runs after its own job was joined, never beside this one.
        StartServers(Job(), servers_closed_, backup_);
        return [this] { parts_.closed(); };
      },
      true);
  return true;
}

bool UpdaterControl::Rollback() {
  if (worker_.joinable()) return false;
  StartJob(
      [this] {
        const RollbackResult result = RollBack(Job(), backup_);
        return [this, result] {
          failed_ = failed_ || !result.restored;
          parts_.view.Report(result.report);
          parts_.closed();
        };
      },
      true);
  return true;
}

// --- the installation and the file check ------------------------------------------

void UpdaterControl::StartInstallation(const std::string& hand_over_name) {
  StartJob([this, hand_over_name] {
    const JobContext job = Job();
    const InstallResult result =
        TFileUpadte(job, parts_.folders, parts_.source, backup_, local_).Run(hand_over_name);
    return [this, result] { InstallationEnded(result); };
  });
}

void UpdaterControl::InstallationEnded(InstallResult result) {
  // Once true it stays true: if a first installation closed the servers and a second had no need
  // to, they still have to be started.
  servers_closed_ = servers_closed_ || result.servers_closed;
  switch (result.outcome) {
    case InstallOutcome::kNothing:
      Report(kTextNothingToUpdate, false);
      break;
    case InstallOutcome::kInstalled:
      break;
    case InstallOutcome::kDownloadFailed:
      Report(kTextSomeFailed, true);
      break;
    case InstallOutcome::kNotPlaced:
      Report(kTextServerRunning, true);
      break;
  }
  const bool succeeded =
      result.outcome == InstallOutcome::kNothing || result.outcome == InstallOutcome::kInstalled;
  EnableButtons(succeeded);
  parts_.settled();
}

void UpdaterControl::CheckEnded(const CheckOutcome& outcome) {
  switch (outcome.result) {
    case CheckResult::kSame:
      Change([](UpdaterModel& model) { model.status_label = Ko(kLabelCheckDone); });
      Report(kTextCheckComplete, false);
      EnableButtons(true);
      break;
    case CheckResult::kChanged:
      StartInstallation(outcome.hand_over_name);
      // No settled here: the installation just started calls it at its own end, and a call now
      // would come while that job runs.
      return;
    case CheckResult::kUnreachable:
      Report(kTextSiteUnreachable, true);
      // StartJob disabled both buttons, and only the check is given back, for another try.
      Change([](UpdaterModel& model) { model.check_enabled = true; });
      break;
  }
  parts_.settled();
}

}  // namespace qmx::up
