#include "gui/message_box_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "gui/gui_texts.h"
#include "gui/gui_thread.h"

namespace qmx::gui {
namespace {

QMessageBox::Icon IconOf(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::kWarning:
      return QMessageBox::Warning;
    case NoticeIcon::kError:
      return QMessageBox::Critical;
    case NoticeIcon::kInformation:
      break;
  }
  return QMessageBox::Information;
}

QList<QPointer<QMessageBox>> OpenMessageBoxes() {
  QList<QPointer<QMessageBox>> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget)) boxes << box;
  }
  return boxes;
}

}  // namespace

void MessageBoxNotice::Show(const std::string& title, const std::string& text, NoticeIcon icon) {
  PostToGui([title, text, icon] {
    const QString shown_title = FromCp949(title);
    const QString shown_text = FromCp949(text);
    const QList<QPointer<QMessageBox>> open = OpenMessageBoxes();
    for (const QPointer<QMessageBox>& box : open) {
      if (box->windowTitle() == shown_title && box->text() == shown_text) return;
    }
    if (open.size() >= MessageBoxNotice::kMaxOpenBoxes) {
      HeadlessNotice().Show(title, text, icon);
      return;
    }
    auto* box = new QMessageBox(IconOf(icon), shown_title, shown_text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
  });
}

void DeleteOpenMessageBoxes() {
  for (const QPointer<QMessageBox>& box : OpenMessageBoxes()) delete box.data();
}

void ShowLastMessageBox(const std::string& title, const std::string& text) {
  if (QApplication::instance() == nullptr) {
    ShowNotice(title, text);
    return;
  }
  QMessageBox box(QMessageBox::Information, FromCp949(title), FromCp949(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace qmx::gui
