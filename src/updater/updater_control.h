// The updater's main window without its widgets (TfmMain): the start, the
// buttons "파일검사" and "서버실행", the reports, and the one worker thread
// (TUpThread) that runs the installation, the file check or the servers'
// start. Everything here runs on the main thread; a job hands its changes of
// the labels and progress bars to the main thread, which shows them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "net/main_thread.h"
#include "release/up_file.h"
#include "release/update_source.h"
#include "updater/file_test.h"
#include "updater/file_update.h"
#include "updater/installation_backup.h"
#include "updater/installation_folders.h"
#include "updater/job_context.h"
#include "updater/server_programs.h"
#include "updater/updater_view.h"

namespace qmx::up {

struct UpdaterParts {
  std::shared_ptr<MainThread> main_thread;
  InstallationFolders folders;
  UpdateSource& source;
  ServerPrograms& servers;
  UpdaterView& view;
  UpdaterTimings timings;
  // After a report, when the updater waits for a button.
  std::function<void()> settled;
  // Once the servers were run: the updater closes.
  std::function<void()> closed;
};

class UpdaterControl {
 public:
  explicit UpdaterControl(UpdaterParts parts);
  // Asks a running job to stop and waits for it (its current file).
  ~UpdaterControl();
  UpdaterControl(const UpdaterControl&) = delete;
  UpdaterControl& operator=(const UpdaterControl&) = delete;

  // The window's creation: loads the local list; with a hand-over file's
  // name starts the installation and returns true. Otherwise both buttons
  // are enabled; a name that is not a hand-over file's is refused with a
  // report first.
  bool Start(std::string_view hand_over_name);

  // bt_Sch and bt_Excute; false (and nothing done) while disabled.
  bool PressCheck();
  bool PressRunServers();

  // Runs the servers whatever the buttons say: the headless updater has
  // nobody to press them, and an office must not be left without servers.
  // False while a job runs.
  bool RunServers();
  // Closes the servers as the installation does, puts the last
  // installation's old files back and runs the servers. False while a job
  // runs.
  bool Rollback();

  // The program is ending: a running job stops after its current file.
  void Stop() { stopping_ = true; }

  const UpdaterModel& Model() const { return model_; }
  // Whether a report so far told of a failure.
  bool Failed() const { return failed_; }

 private:
  JobContext Job();
  // Runs `job` on the worker thread; what it returns then runs on the main
  // thread. `closes_updater`: the job ends the updater, also when it fails.
  void StartJob(std::function<std::function<void()>()> job, bool closes_updater = false);
  void Change(const ModelChange& change);
  void Report(std::string_view utf8_text, bool failure);
  void EnableButtons(bool run_enabled);

  void StartInstallation(const std::string& hand_over_name);
  void InstallationEnded(InstallResult result);
  void CheckEnded(const CheckOutcome& outcome);

  UpdaterParts parts_;
  UpdaterModel model_;
  TUpFile local_;
  InstallationBackup backup_;
  // An installation closed both servers to replace a server program: running
  // the servers starts the database server. A server that would not close
  // is still running and is told as usual.
  bool servers_closed_ = false;
  bool failed_ = false;
  std::atomic<bool> stopping_ = false;
  std::thread worker_;
};

}  // namespace qmx::up
