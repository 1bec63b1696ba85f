// The control program's main window without its widgets (TfmMain): the
// start-up sequence, the start, stop, restart, update and close commands,
// the shutdown sequence, the window states and ServerState. Everything here
// runs on the main thread; waits are tasks queued for later, so that the
// labels, disconnections and database replies go on meanwhile.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/rec_class.h"
#include "msgserver/control/control_view.h"
#include "msgserver/control/get_buddy.h"
#include "msgserver/control/window_state.h"
#include "msgserver/dblink/db_link.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/message_port.h"
#include "msgserver/port/t_request.h"
#include "msgserver/port/user_directory.h"
#include "msgserver/server_state.h"
#include "net/main_thread.h"
#include "platform/window_endpoint.h"
#include "release/maker_site.h"
#include "release/update_hand_over.h"

namespace qmx::sv {

struct ControlParts {
  std::shared_ptr<MainThread> main_thread;
  platform::WindowHandle dsqmx_window = 0;
  std::string db_state;  // the third argument
  std::filesystem::path program_folder;
  uint16_t message_port_number = 0;
  ServerStateCell& state;
  ClientList& clients;
  TUserDataList& directory;
  MessagePort& port;
  std::shared_ptr<TRequest> requests;
  DbLink& db;
  const MakerSite& site;
  std::string update_public_key;  // hex; empty: no update is trusted
  TrecClass& settings;
  ControlView& view;
  // Timer1 on or off.
  std::function<void(bool)> enable_timer;
  // Sends JudgDataChange to the database server.
  std::function<void()> send_judg_data_change;
  // Gives up the port, the instance lock and the window before a new
  // DsQMX starts a new instance of this program.
  std::function<void()> release_for_successor;
};

class SvControl {
 public:
  // How long the stop and the shutdown wait for clients to leave after
  // ServerStop before closing the connections that are left: a client that
  // ignores ServerStop must not keep the server from stopping for ever.
  static constexpr std::chrono::seconds kClientLeaveLimit{60};
  static constexpr std::chrono::milliseconds kWaitStep{25};
  // The restart's wait for the database server to end: 500 steps of 25 ms.
  static constexpr int kDsQmxEndChecks = 500;
  // After a failed reachability check, before the failure is shown.
  static constexpr std::chrono::milliseconds kReachabilityPause{1000};

  explicit SvControl(ControlParts parts);

  // The main window's creation once DsQMX's window was found alive.
  void StartUp();

  // A command of a button, menu or the control tool; false (and nothing
  // done) when the current window state does not offer it.
  bool Run(Command command);
  // "열기" and "닫기"; false (and nothing done) when not offered.
  bool ShowWindow();
  bool HideWindow();
  // The window's close box only hides the window: the program keeps serving
  // from the tray, and it ends only through the shutdown sequence.
  void CloseBox();
  // The update notice's "업데이트": the update command, then the notice
  // closes, as its "닫 기" closes it.
  void UpdateFromNotice();
  void CloseUpdateNotice();

  // Texts from other programs: "Close" and "Complete"; others are ignored.
  void OnCopyData(std::string_view text);
  // The end of the session (SIGTERM, SIGINT): the shutdown sequence.
  void ShutDown();
  // The timer's noon and 18:00 marks: a needed update enables the tray's
  // update entry and opens the update notice.
  void TwiceDailyCheck();
  // Compares the update lists; when an update is needed, the tray's update
  // entry is enabled and true returned.
  bool OfferUpdateIfNeeded();
  // DbCreate from a client: the office database now exists.
  void DatabaseCreated();
  // ClientCount changed (any thread).
  void CountChanged();

  bool DbReady() const { return IsDbStateReady(db_state_); }
  const ControlModel& Model() const { return model_; }
  // "OK" and the lines of the status: ServerState, WindowState, ClientCount,
  // one Online line per logged-in user id.
  std::string StatusText() const;

 private:
  void ApplyState(WindowState state);
  void SetProcess(std::string_view utf8_label);
  void HideProgress();
  void Update(const std::function<void(ControlModel&)>& change);
  void Notice(std::string_view utf8_text);
  void NoticeText(const std::string& cp949_text);

  bool EnsurePortOpen();
  bool CheckReachability();
  void Publish();
  void CompleteStart();
  void ContinueWithoutUpdate();
  void HandOver(UpdateSource& source, const TUpFile& changes);
  void HandOverFailed(const std::string& reason_cp949);
  UpdatePlaces Places() const { return UpdatePlaces{parts_.program_folder}; }
  void LoadDirectory(int start_mode);
  void DirectoryLoaded(const FieldList& reply);
  void DirectoryFailed();
  void FinishStart(WindowState state, bool unreadable_list);

  void CommandStart();
  void CommandStop();
  void CommandRestart();
  void CommandUpdate();
  void CommandClose();
  void ShutdownSequence(bool restart);
  // Tells every connection ServerStop and runs `then` once none is left.
  void StopClients(std::function<void()> then);
  void WaitForNoClients(std::chrono::steady_clock::time_point give_up, std::function<void()> then);
  void WaitForDsQmxEnd(int checks_left);

  ControlParts parts_;
  std::string db_state_;
  ControlModel model_;
  std::shared_ptr<TgetBuddy> get_buddy_;
  bool shutting_down_ = false;
};

}  // namespace qmx::sv
