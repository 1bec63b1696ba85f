// A real SvControl behind the control window's front end, with the parts it
// needs and no more: a closed message port, an unreachable database server
// and, where a test gives one, a stand-in maker's site. Its task queue runs
// on a thread of its own, as in the program; the test's thread is the
// window's and handles Qt's events while it waits.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/rec_class.h"
#include "gui/control/control_window_front_end.h"
#include "gui/message_box_notice.h"
#include "msgserver/control/sv_control.h"
#include "msgserver/dblink/db_link.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/login_binding.h"
#include "msgserver/port/message_port.h"
#include "msgserver/port/t_request.h"
#include "msgserver/port/user_directory.h"
#include "msgserver/server_state.h"
#include "net/main_thread.h"
#include "release/maker_site.h"
#include "test_support.h"

namespace qmx::gui::test {

// Handles the window's events until `done` holds or five seconds passed.
inline bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

class RecordingSound : public NoticeSound {
 public:
  void Play(const std::filesystem::path& wave_file) override {
    calls.push_back("play " + wave_file.filename().string());
  }
  void Stop() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

// No database server answers: the tests here never need one.
class SilentDbLink : public sv::DbLink {
 public:
  void SendToDsQMX(std::shared_ptr<sv::TpaReq>, std::string_view, std::string_view,
                   const FieldList&) override {}
};

class ControlHarness {
 public:
  // `site`: the maker's site's address; empty: every call fails.
  explicit ControlHarness(std::string site = "", std::string update_public_key = "")
      : site_(std::move(site)) {
    for (const char* folder : {"Bin", "Data", "Temp"}) {
      std::filesystem::create_directory(root_.Path() / folder);
    }
    qmx::test::WriteTextFile(root_.Path() / "Data" / "trans_comp.wav", "RIFF");
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    auto sound = std::make_unique<RecordingSound>();
    sound_ = sound.get();
    front_end_ = std::make_unique<ControlWindowFrontEnd>(
        argc, argv, root_.Path() / "Data" / "trans_comp.wav", std::move(sound));
    front_end_->Open();
    control_ = std::make_unique<sv::SvControl>(
        sv::ControlParts{.main_thread = main_thread_,
                         .dsqmx_window = 0,
                         .db_state = "OK",
                         .program_folder = root_.Path() / "Bin",
                         .message_port_number = 0,
                         .state = state_,
                         .clients = clients_,
                         .directory = directory_,
                         .port = port_,
                         .requests = requests_,
                         .db = db_,
                         .site = site_,
                         .update_public_key = std::move(update_public_key),
                         .settings = settings_,
                         .view = front_end_->View(),
                         .enable_timer = [](bool) {},
                         .send_judg_data_change = [] {},
                         .release_for_successor = [] {}});
    front_end_->Attach(*control_, main_thread_);
    core_ = std::thread([this] { main_thread_->Run(); });
  }

  // The window's changes still queued are drawn while the window exists.
  ~ControlHarness() {
    main_thread_->Quit();
    core_.join();
    QCoreApplication::sendPostedEvents();
    DeleteOpenMessageBoxes();
  }

  ControlWindow& Window() { return *front_end_->Window(); }
  UpdateNoticeWindow* Notice() { return front_end_->UpdateNotice(); }
  RecordingSound& Sound() { return *sound_; }
  const std::filesystem::path& Root() const { return root_.Path(); }
  // Runs `task` with the control on its own thread and waits for it.
  void OnControl(const std::function<void(sv::SvControl&)>& task) {
    main_thread_->PostAndWait([&] { task(*control_); });
  }
  sv::ControlModel Model() {
    sv::ControlModel model;
    OnControl([&](sv::SvControl& control) { model = control.Model(); });
    return model;
  }
  bool QueueRunning() {
    return main_thread_->Post([] {});
  }

 private:
  qmx::test::TempFolder root_;
  std::shared_ptr<MainThread> main_thread_ = std::make_shared<MainThread>();
  sv::ServerStateCell state_;
  sv::ClientList clients_;
  sv::TUserDataList directory_;
  SilentDbLink db_;
  sv::TrustingLoginBinding binding_;
  std::shared_ptr<sv::TRequest> requests_ =
      std::make_shared<sv::TRequest>(sv::RequestContext{.state = state_,
                                                        .clients = clients_,
                                                        .directory = directory_,
                                                        .db = db_,
                                                        .binding = binding_,
                                                        .database_created = [] {}});
  sv::MessagePort port_{*requests_, clients_, {}, 64 * 1024, std::chrono::seconds(120)};
  MakerSite site_;
  TrecClass settings_;
  RecordingSound* sound_ = nullptr;
  std::unique_ptr<ControlWindowFrontEnd> front_end_;
  std::unique_ptr<sv::SvControl> control_;
  std::thread core_;
};

}  // namespace qmx::gui::test
