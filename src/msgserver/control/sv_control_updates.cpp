// The control program's update steps: the comparison that completes a
// start, the hand-over to the updater, and the twice-daily check.
#include <string>

#include "common/codepage.h"
#include "msgserver/control/sv_control.h"
#include "msgserver/server_texts.h"
#include "release/update_check.h"

namespace qmx::sv {
namespace {

constexpr std::string_view kRemoteListPath = "QMX.SV";

}  // namespace

void SvControl::CompleteStart() {
  SetProcess(kLabelCheckingTarvo);
  TUpFile changes;
  UpdateSource source(parts_.site, parts_.update_public_key);
  FetchFailure failure = FetchFailure::kNone;
  switch (
      CompareUpdateLists(LoadLocalUpdateList(Places().LocalList()), source, changes, &failure)) {
    case UpdateOutcome::kNoUpdate:
      ContinueWithoutUpdate();
      return;
    case UpdateOutcome::kUpdateNeeded:
      HandOver(source, changes);
      return;
    case UpdateOutcome::kListUnreadable:
      // A list that was refused, not just missing: the administrator must
      // learn why no update will ever be installed.
      if (failure != FetchFailure::kNotFetched) {
        NoticeText(FetchFailureText(failure, kRemoteListPath));
      }
      if (DbReady()) {
        LoadDirectory(TgetBuddy::kStartListUnreadable);
      } else {
        FinishStart(WindowState::kUpdateUse, true);
      }
      return;
  }
}

void SvControl::ContinueWithoutUpdate() {
  if (DbReady()) {
    SetProcess(kLabelCheckingUsers);
    LoadDirectory(TgetBuddy::kStartNormal);
  } else {
    FinishStart(WindowState::kStart, false);
  }
}

// The updater's own new version is fetched here, since it cannot replace
// itself; the window is hidden while the updater works.
void SvControl::HandOver(UpdateSource& source, const TUpFile& changes) {
  ApplyState(WindowState::kUpdate);
  parts_.state.Set(kStateSvUpdate);
  const int updater = UpdaterEntryIndex(changes);
  if (updater >= 0) {
    SetProcess(kLabelUpdaterInit);
    const FetchFailure failure = RenewUpdater(changes, updater, source, Places());
    if (failure != FetchFailure::kNone) {
      HandOverFailed(FetchFailureText(failure, SitePathOf(changes.Items[updater])));
      return;
    }
    if (changes.Items.Count() < 2) {
      ContinueWithoutUpdate();
      return;
    }
    Update([](ControlModel& model) { model.window_visible = false; });
  }
  if (StartUpdater(changes, Places(), platform::OwnWindowHandle(), parts_.dsqmx_window).empty()) {
    HandOverFailed(FetchFailureText(FetchFailure::kNotWritten, "Temp"));
  }
}

// The update command stays offered, so the administrator can try again.
void SvControl::HandOverFailed(const std::string& reason_cp949) {
  ApplyState(WindowState::kUpdateUse);
  HideProgress();
  Update([](ControlModel& model) { model.window_visible = true; });
  parts_.state.Set(db_state_);
  NoticeText(reason_cp949);
  Notice(kTextUpdaterInitFailed);
}

void SvControl::TwiceDailyCheck() {
  if (OfferUpdateIfNeeded()) Update([](ControlModel& model) { model.update_notice_open = true; });
}

bool SvControl::OfferUpdateIfNeeded() {
  TUpFile changes;
  UpdateSource source(parts_.site, parts_.update_public_key);
  if (CompareUpdateLists(LoadLocalUpdateList(Places().LocalList()), source, changes) !=
      UpdateOutcome::kUpdateNeeded) {
    return false;
  }
  Update([](ControlModel& model) { model.tray_update_forced = true; });
  return true;
}

}  // namespace qmx::sv
