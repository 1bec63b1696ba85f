/*
 * Builds the update notice as a fixed-size dialog and starts its sound at the end of the
 * constructor. The buttons and the close box just call the given actions, and nothing here hides
 * the window, so its owner has to remove it. The sound is held by reference and must outlive the
 * window.
 */
#include "gui/control/update_notice_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <system_error>

#include "gui/gui_texts.h"
#include "gui/program_icon.h"
#include "gui/window_placement.h"
#include "msgserver/server_texts.h"

namespace qmx::gui {
namespace {

// The button starts without a parent; it gets the window as its parent when the row joins the
// window's layout.
QPushButton* AddButton(QHBoxLayout* row, const char* name, std::string_view caption) {
  auto* button = new QPushButton(FromUtf8(caption));
  button->setObjectName(name);
  row->addWidget(button);
  return button;
}

}  // namespace

UpdateNoticeWindow::UpdateNoticeWindow(NoticeSound& sound, const std::filesystem::path& wave_file,
                                       Actions actions)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      sound_(sound),
      actions_(std::move(actions)) {
  setObjectName("TfmUpdateInfo");
  setWindowTitle(FromUtf8(sv::kUpdateNoticeCaption));
  setWindowIcon(ProgramIcon());
  auto* layout = new QVBoxLayout(this);
  for (std::string_view line : sv::kUpdateNoticeLines) {
    auto* label = new QLabel(FromUtf8(line));
    label->setStyleSheet("color: blue; font-weight: bold;");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  connect(AddButton(buttons, "bt_Start", sv::kUpdateNoticeUpdate), &QPushButton::clicked, this,
          [this] { actions_.update(); });
  connect(AddButton(buttons, "bt_Stop", sv::kUpdateNoticeClose), &QPushButton::clicked, this,
          [this] { actions_.close(); });
  buttons->addStretch();
  layout->addLayout(buttons);
  // The size hint covers the lines and buttons only once they are all in the layout, and centring
  // needs the final size.
  setFixedSize(sizeHint());
  CentreOnScreen(*this);
  // With an error_code the check does not throw: a missing file or an empty path just leaves the
  // notice silent.
  std::error_code error;
  if (std::filesystem::is_regular_file(wave_file, error)) sound_.Play(wave_file);
}

void UpdateNoticeWindow::mousePressEvent(QMouseEvent* event) {
  // A press on one of the buttons is taken by that button and does not come here.
  sound_.Stop();
  QWidget::mousePressEvent(event);
}

// The control closes the notice; until then it stays as it is.
void UpdateNoticeWindow::closeEvent(QCloseEvent* event) {
  // An accepted close would hide the window while its owner still holds it as open.
  event->ignore();
  actions_.close();
}

}  // namespace qmx::gui
