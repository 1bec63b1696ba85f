/*
 * Prints the difference between two models as notices: the labels in a fixed order, process,
 * state, count, and then the update notice.
 */
#include "msgserver/control/control_view.h"

#include "common/codepage.h"
#include "common/notice.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

void ShowChangedLabel(const std::string& before, const std::string& now) {
  if (now != before && !now.empty()) ShowNotice(std::string(kProgramTitle), now);
}

}  // namespace

void HeadlessControlView::Show(const ControlModel& before, const ControlModel& now) {
  ShowChangedLabel(before.process_label, now.process_label);
  ShowChangedLabel(before.state_label, now.state_label);
  ShowChangedLabel(before.count_label, now.count_label);
  // Only the change from closed to open prints, so later changes of the model do not repeat the
  // notice while it stays open.
  if (now.update_notice_open && !before.update_notice_open) {
    std::string text;
    for (std::string_view line : kUpdateNoticeLines) text += (text.empty() ? "" : " ") + Ko(line);
    ShowNotice(Ko(kUpdateNoticeCaption), text);
  }
}

}  // namespace qmx::sv
