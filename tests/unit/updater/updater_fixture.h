// The updater's tests: an installation folder (Bin/, Data/, Temp/), a signed
// stand-in maker's site offering a release, recording stand-ins for the
// server programs and the window, and a run of the updater as the headless
// program drives it (the servers are run after every report).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/notice.h"
#include "net/main_thread.h"
#include "release/maker_site.h"
#include "release/up_file.h"
#include "release/update_source.h"
#include "signed_site.h"
#include "test_support.h"
#include "updater/installation_folders.h"
#include "updater/updater_control.h"

namespace qmx::up::test {

using namespace std::chrono_literals;

inline constexpr MakerSiteLimits kQuickSite{
    .connect_timeout = 500ms, .call_timeout = 2000ms, .max_answer_bytes = 1 << 20};
inline constexpr UpdaterTimings kQuickWaits{
    .wait_step = 1ms, .close_limit = 20ms, .start_limit = 30ms};

// Both windows alive at first; "Close" ends them both, as the message server
// closes the database server itself.
class FakeServers : public ServerPrograms {
 public:
  bool message_alive = true;
  bool database_alive = true;
  bool closes_on_request = true;
  // After "Close", each window is still alive for this many looks.
  int looks_until_closed = 0;
  bool started_comes_up = true;  // a started DsQMX opens its window
  // "Close>SvQMX", "Complete>SvQMX", "ExcuteSv>DsQMX", "start DsQMX".
  std::vector<std::string> calls;

  bool Alive(Server server) override {
    bool& alive = server == Server::kMessage ? message_alive : database_alive;
    int& closing = server == Server::kMessage ? message_closing_ : database_closing_;
    if (alive && closing > 0 && --closing == 0) alive = false;
    return alive;
  }
  void Send(Server server, std::string_view text) override {
    if (!Alive(server)) return;
    calls.push_back(std::string(text) + (server == Server::kMessage ? ">SvQMX" : ">DsQMX"));
    if (text != kTextClose || !closes_on_request) return;
    message_closing_ = database_closing_ = looks_until_closed + 1;
  }
  void StartDatabaseServer() override {
    calls.push_back("start DsQMX");
    started_ = true;
  }
  bool StartedDatabaseServerAlive() override { return started_ && started_comes_up; }

 private:
  bool started_ = false;
  int message_closing_ = 0;
  int database_closing_ = 0;
};

class RecordingView : public UpdaterView {
 public:
  std::vector<std::string> labels;   // every status label shown, UTF-8
  std::vector<std::string> reports;  // UTF-8
  std::vector<UpdaterModel> models;  // every model shown

  void Show(const UpdaterModel& before, const UpdaterModel& now) override {
    models.push_back(now);
    if (now.status_label != before.status_label) labels.push_back(Cp949ToUtf8(now.status_label));
  }
  void Report(const std::string& text) override { reports.push_back(Cp949ToUtf8(text)); }
};

struct Offered {
  std::string dir;
  std::string name;
  std::string content;
  std::string version = "2.0";
};

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() : folders_(root_.Path()) {
    for (const char* folder : {"Bin", "Data", "Temp"}) {
      std::filesystem::create_directory(root_.Path() / folder);
    }
  }

  // Puts the files on the site, with the remote list naming them, and signs
  // the release.
  void Publish(const std::vector<Offered>& files) {
    TUpFile remote;
    for (const Offered& file : files) {
      const std::filesystem::path path = site_.ExecuteFolder() / file.dir / file.name;
      std::filesystem::create_directories(path.parent_path());
      qmx::test::WriteTextFile(path, file.content);
      remote.Items.Add() = ItemOf(file);
    }
    remote.FileName = (site_.ExecuteFolder() / "QMX.SV").string();
    remote.SaveToFile();
    site_.Sign();
  }

  static TUpFileItem ItemOf(const Offered& file) {
    TUpFileItem item;
    item.uType = "F";
    item.uDir = Ko(file.dir);
    item.uFileName = Ko(file.name);
    item.uFileVer = file.version;
    item.uFileSize = static_cast<double>(file.content.size());
    return item;
  }

  // Writes a hand-over file listing `files` and returns its name.
  std::string HandOver(const std::vector<Offered>& files) const {
    TUpFile jobs;
    for (const Offered& file : files) jobs.Items.Add() = ItemOf(file);
    const std::string name = NewHandOverName();
    jobs.FileName = (folders_.WorkFolder() / name).string();
    jobs.SaveToFile();
    return name;
  }

  // The files as installed before the updater runs, recorded in the local list.
  void Install(const std::vector<Offered>& files) const {
    TUpFile local;
    for (const Offered& file : files) {
      qmx::test::WriteTextFile(root_.Path() / file.dir / file.name, file.content);
      local.Items.Add() = ItemOf(file);
    }
    local.FileName = folders_.LocalList().string();
    local.SaveToFile();
  }

  TUpFile LocalList() const {
    TUpFile local;
    local.FileName = folders_.LocalList().string();
    local.LoadFromFile();
    return local;
  }

  std::string Installed(const std::string& dir, const std::string& name) const {
    return qmx::test::ReadTextFile(root_.Path() / dir / name);
  }

  // Runs the updater from `begin` until it closes after running the servers.
  void Drive(const std::function<void(UpdaterControl&)>& begin) {
    const auto main_thread = std::make_shared<MainThread>();
    const MakerSite site(site_.Address(), kQuickSite);
    UpdateSource source(site, key_);
    std::unique_ptr<UpdaterControl> control;
    control =
        std::make_unique<UpdaterControl>(UpdaterParts{.main_thread = main_thread,
                                                      .folders = folders_,
                                                      .source = source,
                                                      .servers = servers_,
                                                      .view = view_,
                                                      .timings = kQuickWaits,
                                                      .settled =
                                                          [&] {
                                                            settled_ = control->Model();
                                                            control->RunServers();
                                                          },
                                                      .closed = [&] { main_thread->Quit(); }});
    main_thread->Post([&] { begin(*control); });
    // A run that never closes fails the test instead of hanging it.
    main_thread->PostAfter(20s, [&] {
      ADD_FAILURE() << "the updater did not close";
      main_thread->Quit();
    });
    main_thread->Run();
    failed_ = control->Failed();
  }

  // As the program starts: without an installation the servers are run.
  void DriveInstallation(const std::string& hand_over_name) {
    Drive([&](UpdaterControl& control) {
      if (!control.Start(hand_over_name)) control.RunServers();
    });
  }

  // Notices in UTF-8.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const auto& [title, text] : notices_->Shown()) texts.push_back(Cp949ToUtf8(text));
    return texts;
  }

  qmx::test::TempFolder root_;
  InstallationFolders folders_;
  qmx::test::SignedSite site_;
  std::string key_ = site_.PublicKey();
  FakeServers servers_;
  RecordingView view_;
  UpdaterModel settled_;
  bool failed_ = false;
  std::shared_ptr<RecordingNotice> notices_ = std::make_shared<RecordingNotice>();
  ScopedNotice scoped_notice_{notices_};
};

}  // namespace qmx::up::test
