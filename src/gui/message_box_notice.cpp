/*
 * Shows notices as message boxes and clears them up at the program's end. Show can be called from
 * any thread, because its work is posted to the window's thread; no list of boxes is kept, they
 * are found again among Qt's top-level widgets. AwaitOpenMessageBoxes and DeleteOpenMessageBoxes
 * touch widgets directly, so they belong on the window's thread, in that order.
 */
#include "gui/message_box_notice.h"

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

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

// A box keeps its notice's own texts (code page 949), for a last line on
// standard error.
constexpr char kTitleProperty[] = "qmx_notice_title";
constexpr char kTextProperty[] = "qmx_notice_text";

std::string NoticeText(const QMessageBox& box, const char* property) {
  return box.property(property).toByteArray().toStdString();
}

// A QPointer turns null when its box is deleted, so a list can be held while boxes go.
QList<QPointer<QMessageBox>> OpenMessageBoxes() {
  QList<QPointer<QMessageBox>> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget)) boxes << box;
  }
  return boxes;
}

// The boxes on the screen: an answered one may linger hidden until Qt
// deletes it.
QList<QPointer<QMessageBox>> ShownMessageBoxes() {
  QList<QPointer<QMessageBox>> shown;
  for (const QPointer<QMessageBox>& box : OpenMessageBoxes()) {
    if (box && box->isVisible()) shown << box;
  }
  return shown;
}

}  // namespace

void MessageBoxNotice::Show(const std::string& title, const std::string& text, NoticeIcon icon) {
  PostToGui([title, text, icon] {
    const QString shown_title = FromCp949(title);
    const QString shown_text = FromCp949(text);
    const QList<QPointer<QMessageBox>> open = OpenMessageBoxes();
    // Title and text must both match for a duplicate; the icon is not compared.
    for (const QPointer<QMessageBox>& box : open) {
      if (box->windowTitle() == shown_title && box->text() == shown_text) return;
    }
    // With 19 boxes open this notice still gets a box; with 20 it becomes a line on standard
    // error.
    if (open.size() >= MessageBoxNotice::kMaxOpenBoxes) {
      HeadlessNotice().Show(title, text, icon);
      return;
    }
    auto* box = new QMessageBox(IconOf(icon), shown_title, shown_text, QMessageBox::Ok);
    // Nobody keeps the pointer: the box deletes itself when closed, or DeleteOpenMessageBoxes does
    // it at the end.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty(kTitleProperty, QByteArray::fromStdString(title));
    box->setProperty(kTextProperty, QByteArray::fromStdString(text));
    box->setModal(false);
    box->show();
  });
}

void AwaitOpenMessageBoxes(std::chrono::milliseconds limit) {
  // Notices posted just before the end open their boxes first.
  QCoreApplication::processEvents();
  const QList<QPointer<QMessageBox>> shown = ShownMessageBoxes();
  if (shown.isEmpty()) return;
  for (const QPointer<QMessageBox>& box : shown) {
    HeadlessNotice().Show(NoticeText(*box, kTitleProperty), NoticeText(*box, kTextProperty),
                          NoticeIcon::kInformation);
  }
  // The steady clock keeps the wait the same length when the system's time is changed.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A nested event loop, not a sleep, so that the boxes are still painted and can be answered
  // during the wait.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (ShownMessageBoxes().isEmpty() || std::chrono::steady_clock::now() >= deadline) {
      loop.quit();
    }
  });
  // The timer looks every 100 milliseconds, so the wait ends about that long, at the latest, after
  // the last answer or the deadline.
  poll.start(100);
  loop.exec();
}

void DeleteOpenMessageBoxes() {
  // Deleted directly, since deleteLater would need another turn of the event loop.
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
