#include "gui/gui_thread.h"

#include <QApplication>
#include <QMetaObject>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace qmx::gui {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool WindowsWanted() {
  const char* headless = std::getenv("QMX_HEADLESS");
  if (headless != nullptr && std::string_view(headless) == "1") return false;
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

void PostToGui(std::function<void()> task) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

void RunBesideEventLoop(MainThread& main_thread) {
  // A window closed last must not end the program: it keeps serving from
  // the tray, and only the core decides when it ends.
  QApplication::setQuitOnLastWindowClosed(false);
  std::exception_ptr core_error;
  std::thread core([&main_thread, &core_error] {
    try {
      main_thread.Run();
    } catch (...) {
      core_error = std::current_exception();
    }
    // Not quit(): that asks every window to close first, and the control
    // window refuses while the core alone decides the end.
    PostToGui([] { QCoreApplication::exit(0); });
  });
  QApplication::exec();
  // The event loop may also end by a session's end; the core then stops too.
  main_thread.Quit();
  core.join();
  if (core_error) std::rethrow_exception(core_error);
}

}  // namespace qmx::gui
