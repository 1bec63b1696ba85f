/*
 * Drives the server through start-up, the administrator's commands and shutdown, as short steps on
 * the main thread. StartUp opens the port, checks the site and publishes the addresses;
 * CompleteStart then compares the update lists, and FinishStart ends the start, after the
 * directory reply if the database is ready. Waits queue themselves again instead of blocking.
 * Window changes go through Update, which tells the view, while db_state_ keeps the value that
 * ServerState returns to after a stop. Once shutting_down_ is set, Run refuses further commands.
 */
#include "msgserver/control/sv_control.h"

#include <string>
#include <system_error>
#include <utility>

#include "common/codepage.h"
#include "common/notice.h"
#include "common/settings_store.h"
#include "common/shell_start.h"
#include "msgserver/control/address_publication.h"
#include "msgserver/control/enabled_controls.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

constexpr std::string_view kCopyDataClose = "Close";
constexpr std::string_view kCopyDataComplete = "Complete";
constexpr std::string_view kDatabaseServerProgram = "DsQMX";

std::string CountLabel(int count) {
  return Ko(kLabelCountBefore) + std::to_string(count) + Ko(kLabelCountAfter);
}

}  // namespace

// db_state_ is read from parts_, not from the moved-from parameter; this relies on parts_ being
// declared before db_state_ in the class.
SvControl::SvControl(ControlParts parts) : parts_(std::move(parts)), db_state_(parts_.db_state) {
  get_buddy_ = std::make_shared<TgetBuddy>(
      TgetBuddy::Callbacks{.loaded = [this](const FieldList& reply) { DirectoryLoaded(reply); },
                           .failed = [this] { DirectoryFailed(); }});
  // Set directly and not through Update, so the view is not called during construction.
  model_.process_label = Ko(kLabelInitialising);
}

// --- what the window shows ---------------------------------------------------

void SvControl::Update(const std::function<void(ControlModel&)>& change) {
  // The old model is kept so that the view can find the differences; a change that leaves the
  // model equal never reaches the view.
  ControlModel before = model_;
  change(model_);
  if (model_ != before) parts_.view.Show(before, model_);
}

void SvControl::ApplyState(WindowState state) {
  Update([state](ControlModel& model) { model = WithWindowState(std::move(model), state); });
}

void SvControl::SetProcess(std::string_view utf8_label) {
  Update([&](ControlModel& model) {
    model.progress_visible = true;
    model.process_label = Ko(utf8_label);
  });
}

void SvControl::HideProgress() {
  Update([](ControlModel& model) { model.progress_visible = false; });
}

void SvControl::Notice(std::string_view utf8_text) {
  NoticeText(Ko(utf8_text));
}

void SvControl::NoticeText(const std::string& cp949_text) {
  ShowNotice(std::string(kProgramTitle), cp949_text);
}

// The count is read again on the main thread: reports of two connection
// threads may arrive in either order.
void SvControl::CountChanged() {
  // Posting also keeps model_ on the main thread, since this method may be called from any thread.
  parts_.main_thread->Post([this] {
    // Only a running server shows the count: the stop button is the sign.
    if (!RowOf(model_.window_state).button_stop) return;
    const int count = parts_.clients.Count();
    Update([count](ControlModel& model) { model.count_label = CountLabel(count); });
  });
}

std::string SvControl::StatusText() const {
  std::string text = "OK\nServerState=" + parts_.state.Get() +
                     "\nWindowState=" + std::string(NameOf(model_.window_state)) +
                     "\nClientCount=" + std::to_string(parts_.clients.Count()) + "\n";
  // The count above was read before this lock, so it can disagree with the Online lines when a
  // client comes or goes in between.
  ClientList::Locked locked = parts_.clients.Lock();
  for (const std::shared_ptr<TClient>& client : locked.Clients()) {
    if (!client->UserId().empty()) text += "Online=" + client->UserId() + "\n";
  }
  return text;
}

// --- start-up ----------------------------------------------------------------

void SvControl::StartUp() {
  // The busy row has its buttons and menus off until a later step sets another state.
  ApplyState(WindowState::kBusy);
  parts_.state.Set(kStateLoading);
  if (!EnsurePortOpen()) return;
  if (DbReady()) parts_.send_judg_data_change();
  if (!CheckReachability()) return;
  if (model_.progress_visible) SetProcess(kLabelCheckingTarvo);
  Publish();
}

// On failure the stop state is already set and the progress hidden, so callers only have to
// return.
bool SvControl::EnsurePortOpen() {
  try {
    parts_.port.EnsureOpen(parts_.message_port_number);
    return true;
  } catch (const std::system_error& error) {
    // Nothing can be served without the port: the administrator sees why and
    // may start again once it is free.
    ShowNotice(std::string(kProgramTitle), error.what());
    ApplyState(WindowState::kStop);
    HideProgress();
    return false;
  }
}

bool SvControl::CheckReachability() {
  SetProcess(kLabelCheckingInternet);
  if (parts_.site.Reachable()) return true;
  // The caller gets false at once, while the stop state and the notice follow a second later.
  // Callers must therefore return without setting a state of their own.
  parts_.main_thread->PostAfter(kReachabilityPause, [this] {
    ApplyState(WindowState::kStop);
    parts_.state.Set(kStateTarvoError);
    HideProgress();
    Notice(kTextCheckInternet);
  });
  return false;
}

void SvControl::Publish() {
  if (PublishServerAddresses(parts_.site, parts_.settings)) {
    CompleteStart();
    return;
  }
  ApplyState(WindowState::kStop);
  // With this value a later start or update command repeats the reachability check before it goes
  // on to CompleteStart.
  parts_.state.Set(kStateTarvoError);
  HideProgress();
  Notice(kTextTarvoUnreachable);
}

void SvControl::LoadDirectory(int start_mode) {
  parts_.enable_timer(true);
  // The mode is kept in the request object, where DirectoryLoaded reads it when the reply comes. A
  // second request before that reply would overwrite it.
  get_buddy_->StartMode = start_mode;
  FieldList fields;
  fields.Set("Firm", BooleanText(true));
  parts_.db.SendToDsQMX(get_buddy_, "DBUse", "getAllUserStrings", fields);
}

void SvControl::DirectoryLoaded(const FieldList& reply) {
  parts_.directory.Refresh(reply);
  if (get_buddy_->StartMode == TgetBuddy::kStartNormal) {
    FinishStart(WindowState::kStart, false);
  } else {
    FinishStart(WindowState::kUpdateUse, true);
  }
}

// The start stays unfinished, but the administrator is not left without a
// way on: the stop state offers the start command, which starts the server
// with an empty directory (the first login fills it).
void SvControl::DirectoryFailed() {
  ApplyState(WindowState::kStop);
  HideProgress();
}

void SvControl::FinishStart(WindowState state, bool unreadable_list) {
  ApplyState(state);
  HideProgress();
  if (unreadable_list) Notice(kTextUpdateUnknown);
  // ServerState takes the remembered DbState, not simply OK, so a start without a ready database
  // still reports why.
  parts_.state.Set(db_state_);
}

// --- commands ------------------------------------------------------------------

bool SvControl::Run(Command command) {
  // True means the command was accepted, not that it succeeded: a close with users connected shows
  // a notice and still returns true.
  if (shutting_down_ || !IsOffered(model_, command)) return false;
  switch (command) {
    case Command::kStart:
      CommandStart();
      break;
    case Command::kStop:
      CommandStop();
      break;
    case Command::kRestart:
      CommandRestart();
      break;
    case Command::kUpdate:
      CommandUpdate();
      break;
    case Command::kClose:
      CommandClose();
      break;
  }
  return true;
}

void SvControl::CommandStart() {
  ApplyState(WindowState::kBusy);
  // After a site error the start was cut short before the directory was loaded, so it must run on
  // through CompleteStart. After a plain stop, opening the port and restoring ServerState and the
  // timer is enough.
  if (parts_.state.Is(kStateTarvoError)) {
    if (!EnsurePortOpen()) return;
    if (CheckReachability()) CompleteStart();
    return;
  }
  if (!EnsurePortOpen()) return;
  parts_.state.Set(db_state_);
  parts_.enable_timer(DbReady());
  ApplyState(WindowState::kStart);
}

void SvControl::CommandStop() {
  parts_.enable_timer(false);
  parts_.state.Set(kStateServerStop);
  ApplyState(WindowState::kBusy);
  // The stop state comes only when the last client has left; until then the window stays busy.
  StopClients([this] { ApplyState(WindowState::kStop); });
}

void SvControl::CommandRestart() {
  ApplyState(WindowState::kBusy);
  ShutdownSequence(true);
}

void SvControl::CommandUpdate() {
  ApplyState(WindowState::kUpdate);
  if (!EnsurePortOpen()) return;
  if (parts_.state.Is(kStateTarvoError) && !CheckReachability()) return;
  CompleteStart();
}

void SvControl::CommandClose() {
  // Only this command refuses while users are connected. ShutDown, used for the "Close" text,
  // skips the check and disconnects them.
  if (parts_.clients.Count() > 0) {
    Notice(kTextUsersConnected);
    return;
  }
  ApplyState(WindowState::kClose);
  ShutdownSequence(false);
}

void SvControl::OnCopyData(std::string_view text) {
  if (text == kCopyDataClose) {
    ShutDown();
  } else if (text == kCopyDataComplete) {
    parts_.state.Set(kStateOk);
    Update([](ControlModel& model) { model.file_stop_restart_forced = true; });
    // The updater replaced no server program, so nobody restarts this one:
    // the start that handed the update over goes on as after no update.
    if (model_.window_state == WindowState::kUpdate) {
      // HandOver may have hidden the window for the updater.
      Update([](ControlModel& model) { model.window_visible = true; });
      ContinueWithoutUpdate();
    }
  }
}

void SvControl::ShutDown() {
  // A repeated request must not start a second chain of waits beside the first.
  if (!shutting_down_) ShutdownSequence(false);
}

void SvControl::DatabaseCreated() {
  parts_.settings.SetLocalDb(true);
  if (parts_.state.Is(kStateDbNone) || parts_.state.Is(kStateDbCreateError)) {
    parts_.state.Set(kStateOk);
  }
  // Set even when ServerState was left alone. If the database is created while the server is
  // stopped, ServerState stays at the stop value and the next CommandStart sets it to OK.
  db_state_ = kStateOk;
}

// --- stopping ------------------------------------------------------------------

void SvControl::StopClients(std::function<void()> then) {
  if (parts_.clients.Count() > 0) parts_.requests->SendServerStop();
  // The deadline is a fixed point in time handed from step to step, so queueing again does not
  // extend it. With no clients, `then` runs before this call returns.
  WaitForNoClients(std::chrono::steady_clock::now() + kClientLeaveLimit, std::move(then));
}

void SvControl::WaitForNoClients(std::chrono::steady_clock::time_point give_up,
                                 std::function<void()> then) {
  if (parts_.clients.Count() <= 0) {
    then();
    return;
  }
  if (std::chrono::steady_clock::now() >= give_up) {
    // Those still connected ignored ServerStop; their threads see the end
    // and leave the list, and the wait goes on until they have.
    ClientList::Locked locked = parts_.clients.Lock();
    for (const std::shared_ptr<TClient>& client : locked.Clients()) client->Connection()->Close();
  }
  parts_.main_thread->PostAfter(kWaitStep, [this, give_up, then = std::move(then)]() mutable {
    WaitForNoClients(give_up, std::move(then));
  });
}

void SvControl::ShutdownSequence(bool restart) {
  // Set first, so that Run and ShutDown do nothing from here on; nothing sets it back.
  shutting_down_ = true;
  Update([](ControlModel& model) { model.may_close = true; });
  parts_.enable_timer(false);
  parts_.state.Set(kStateServerStop);
  // A close command has already set the closing state, and its label must not be replaced by the
  // busy row.
  if (model_.window_state != WindowState::kClose) ApplyState(WindowState::kBusy);
  StopClients([this, restart] {
    parts_.main_thread->PostAfter(kWaitStep, [this, restart] {
      if (platform::IsWindowAlive(parts_.dsqmx_window)) {
        platform::SendCopyData(parts_.dsqmx_window, kCopyDataClose);
      }
      // Only a restart waits for the database server to end; otherwise the program quits right
      // after asking it to close.
      if (restart) {
        WaitForDsQmxEnd(kDsQmxEndChecks);
      } else {
        parts_.main_thread->Quit();
      }
    });
  });
}

void SvControl::WaitForDsQmxEnd(int checks_left) {
  // The window is tested before the counter, so an end seen at the last check still restarts. 500
  // steps of 25 ms give about 12.5 seconds.
  if (!platform::IsWindowAlive(parts_.dsqmx_window)) {
    // Must come before ShellStart: the new DsQMX starts a new instance of this program, which
    // needs the port and the instance lock.
    parts_.release_for_successor();
    ShellStart(kDatabaseServerProgram, parts_.program_folder.string(), "");
    parts_.main_thread->Quit();
    return;
  }
  if (checks_left <= 0) {
    Notice(kTextRestartFailed);
    parts_.main_thread->Quit();
    return;
  }
  parts_.main_thread->PostAfter(kWaitStep,
                                [this, checks_left] { WaitForDsQmxEnd(checks_left - 1); });
}

}  // namespace qmx::sv
