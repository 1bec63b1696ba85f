/*
 * Ties the updater together and runs it from command line to exit code. Run parses the arguments,
 * takes the instance lock, builds the parts and posts Begin as a task; the front end then runs
 * tasks until the main thread quits. The parts refer to one another, so Build makes them in order
 * of need and Shutdown drops the control first. Without buttons to wait for, the settled callback
 * runs the servers, and closed ends the loop.
 */
#include "updater/updater_app.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include "common/codepage.h"
#include "common/notice.h"
#include "common/server_settings.h"
#include "platform/process.h"
#include "platform/program_path.h"
#include "updater/updater_texts.h"

namespace qmx::up {
namespace {

constexpr std::string_view kInstanceName = "UpSvQMX";

}  // namespace

UpSvQmxApp::UpSvQmxApp(std::unique_ptr<UpdaterFrontEnd> front_end)
    : main_thread_(std::make_shared<MainThread>()), front_end_(std::move(front_end)) {}

UpSvQmxApp::~UpSvQmxApp() {
  Shutdown();
}

int UpSvQmxApp::Run(const std::vector<std::string>& args) {
  UpdaterOptions options;
  try {
    options = ParseUpdaterOptions(args);
  } catch (const UpdaterUsageError& error) {
    std::cerr << "UpSvQMX: " << error.what() << "\n" << UpdaterUsage();
    return 2;
  }
  if (options.help) {
    std::cout << UpdaterUsage();
    return 0;
  }
  try {
    lock_ = platform::InstanceLock::TryAcquire(kInstanceName);
    if (!lock_) {
      std::cerr << "UpSvQMX: another updater is running\n";
      return 1;
    }
    platform::KeepNewFilesPrivate();
    // Before any other thread: they inherit the blocked signals.
    signals_ = std::make_unique<platform::SignalWatcher>([this] {
      // The signal is handled as a task, so that interrupted_ and control_ are touched on the main
      // thread only; tasks run after Build, when control_ exists.
      main_thread_->Post([this] {
        interrupted_ = true;
        control_->Stop();
        main_thread_->Quit();
      });
    });
    front_end_->Open();
    Build(options);
    main_thread_->Post([this, options] { Begin(options); });
    front_end_->Run(*main_thread_);
  } catch (const std::exception& error) {
    // The notice comes before Shutdown, which destroys the front end.
    front_end_->ShowLastNotice(Ko(kProgramTitle), error.what());
    Shutdown();
    return 1;
  }
  // Read before Shutdown, which destroys the control.
  const bool failed = interrupted_ || control_->Failed();
  Shutdown();
  return failed ? 1 : 0;
}

void UpSvQmxApp::Build(const UpdaterOptions& options) {
  const ServerSettings settings = LoadServerSettings();
  const std::filesystem::path program_folder = platform::ExecutableFolder();
  // Downloads have no whole-call limit of their own, only a stall limit: a
  // slow line does not fail a large program half-way.
  site_ = std::make_unique<MakerSite>(settings.maker_site);
  source_ = std::make_unique<UpdateSource>(*site_, settings.update_public_key);
  servers_ = std::make_unique<PlatformServerPrograms>(program_folder, options.message_server,
                                                      options.database_server);
  control_ = std::make_unique<UpdaterControl>(
      UpdaterParts{.main_thread = main_thread_,
                   .folders = InstallationFolders::OfProgramFolder(program_folder),
                   .source = *source_,
                   .servers = *servers_,
                   .view = front_end_->View(),
                   .timings = options.timings,
                   .settled =
                       [this] {
                         if (!front_end_->WaitsForButtons()) control_->RunServers();
                       },
                   .closed = [this] { main_thread_->Quit(); }});
  front_end_->Attach(*control_, main_thread_);
}

void UpSvQmxApp::Begin(const UpdaterOptions& options) {
  if (options.rollback) {
    control_->Rollback();
  } else if (!control_->Start(options.hand_over_name)) {
    // A window waits with both buttons enabled, as after any report.
    if (options.check) {
      control_->PressCheck();
    } else if (!front_end_->WaitsForButtons()) {
      control_->RunServers();
    }
  }
}

// The worker finishes its current file before the parts it uses go.
void UpSvQmxApp::Shutdown() {
  // Run and the destructor both come here; a second pass finds the pointers empty. The source
  // refers to the site and so goes before it, and the lock is held until the other parts are gone.
  main_thread_->Quit();
  if (control_) control_->Stop();
  control_.reset();
  front_end_.reset();
  servers_.reset();
  source_.reset();
  site_.reset();
  signals_.reset();
  lock_.reset();
}

}  // namespace qmx::up
