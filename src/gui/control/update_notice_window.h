// The update notice (TfmUpdateInfo): three lines, "업데이트" and "닫 기",
// and a sound while it opens. It never blocks the program; the control
// decides what each button does and when the notice goes.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>

#include "gui/notice_sound.h"

namespace qmx::gui {

class UpdateNoticeWindow : public QWidget {
 public:
  struct Actions {
    std::function<void()> update;  // "업데이트"
    std::function<void()> close;   // "닫 기" and the close box
  };

  // Plays `wave_file` once when it exists.
  UpdateNoticeWindow(NoticeSound& sound, const std::filesystem::path& wave_file, Actions actions);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  NoticeSound& sound_;
  Actions actions_;
};

}  // namespace qmx::gui
